#pragma once
// A platform in front of another one that watches what the program does with it: it keeps the
// data-port bytes of each tick and calls an observer with them when the tick has returned. Every
// operation is passed on unchanged but two: the program's tick handler runs behind one of its
// own, and a wait may be cut short (limit_waits).

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "forwarding_platform.h"

namespace sb::fuzz {

class CheckingPlatform final : public ForwardingPlatform {
 public:
  // Called after every tick with the data-port bytes that tick wrote.
  using TickObserver = std::function<void(const std::vector<uint8_t>& tick_writes)>;
  // Called with every data-port byte, in the tick or not.
  using WriteObserver = std::function<void(uint8_t byte)>;

  explicit CheckingPlatform(Platform& inner) : ForwardingPlatform(inner) {}

  void set_tick_observer(TickObserver observer) { tick_observer_ = std::move(observer); }
  void set_write_observer(WriteObserver observer) { write_observer_ = std::move(observer); }
  uint64_t ticks() const { return ticks_; }
  // Keys the program has read so far (from any thread).
  uint64_t keys_read() const { return keys_read_.load(); }
  // Every wait lasts at most this long: a key storm is not held up by the beeps of its keys.
  void limit_waits(uint16_t milliseconds) { wait_limit_ms_ = milliseconds; }

  void write_data_port(uint8_t value) override;
  TickHandler read_tick_handler() override;
  void install_tick_handler(TickHandler handler) override;
  uint8_t read_key() override {
    const uint8_t key = inner().read_key();
    ++keys_read_;
    return key;
  }
  void wait_milliseconds(uint16_t milliseconds) override {
    inner().wait_milliseconds(milliseconds < wait_limit_ms_ ? milliseconds : wait_limit_ms_);
  }

 private:
  static void watched_tick(void* self);

  TickHandler program_handler_;    // the handler the program installed, run by watched_tick
  TickHandler displaced_handler_;  // what the inner platform had before watched_tick
  bool watching_ = false;          // the inner platform runs watched_tick
  bool in_tick_ = false;
  std::vector<uint8_t> tick_writes_;
  TickObserver tick_observer_;
  WriteObserver write_observer_;
  uint64_t ticks_ = 0;
  std::atomic<uint64_t> keys_read_{0};
  uint16_t wait_limit_ms_ = UINT16_MAX;
};

}  // namespace sb::fuzz
