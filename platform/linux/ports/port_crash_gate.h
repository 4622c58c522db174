#pragma once
// Keeps a crash handler's exit writes the last a port gets. Every access of the tick passes the
// gate; the handler closes it, waits a moment for an access under way to end, and only then
// writes the exit values, so that no frame byte of another thread can follow them. Everything
// here is lock-free and async-signal-safe.

#include <atomic>

namespace sb {

class PortCrashGate {
 public:
  // One access: open() says whether it may go ahead.
  class Pass {
   public:
    explicit Pass(PortCrashGate& gate) noexcept : gate_(gate) {
      gate_.busy_.fetch_add(1);
      open_ = !gate_.closed_.load();
    }
    ~Pass() { gate_.busy_.fetch_sub(1); }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    bool open() const noexcept { return open_; }

   private:
    PortCrashGate& gate_;
    bool open_;
  };

  // From the crash handler: no access passes from now on. Returns once none is under way, or
  // after a bounded wait (the crash may have struck inside an access, which then never ends).
  void close() noexcept;

 private:
  std::atomic<int> busy_{0};
  std::atomic<bool> closed_{false};
};

}  // namespace sb
