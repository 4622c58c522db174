#pragma once
// What the host tells the operator outside the 80 x 25 console: notes written while the program
// starts (they stay on view below the console), live notices that a host feature raises while a
// condition lasts (saves failing, a feed down, a port failing, a feature that failed to start)
// and clears when it is over, the line of an entry dialog while it waits for digits, the line of
// the board's mode while it shows the time of day, and lines that must still be read after the
// program has ended and the screen is gone.
//
// Every call is safe from any thread except the tick, which must never wait for this lock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sb {

// What is on view, as one copy.
struct NoticeLines {
  std::string dialog;              // the line of the entry dialog that waits; empty: none
  std::vector<std::string> notes;  // in the order they were written
  std::vector<std::string> live;   // in the order they were first raised
  std::string mode;                // the board's mode while it shows the time of day; empty: none
  friend bool operator==(const NoticeLines&, const NoticeLines&) = default;
};

class HostNotices {
 public:
  HostNotices() = default;
  ~HostNotices() { stop_watching(); }
  HostNotices(const HostNotices&) = delete;
  HostNotices& operator=(const HostNotices&) = delete;

  // Writes the line on the terminal at once (before the console is drawn) and keeps it on view.
  void note(std::string_view line);
  // A failure at the start that lasts the run (the web view without its port, a match log that
  // did not open): written on the terminal at once as a note is, raised as the live notice of the
  // source for the whole run, so that it reaches the operator wherever the notes find no row (the
  // terminal's title and bell at 80 x 25), and kept for the report after the end.
  void failed(std::string_view source, std::string_view line);

  // Raises or replaces the live notice of a source ("resume", "web", "port", ...). An empty text
  // clears it.
  void set(std::string_view source, std::string_view text);
  void clear(std::string_view source) { set(source, {}); }
  // The live notice of a source, empty when it has none.
  std::string live(std::string_view source) const;

  // Keeps the live notice of a source in step with a condition that its owner cannot raise
  // itself: one counted on the tick (which must never take this lock), or one on a thread that
  // has run out of memory. A thread of the notices asks `current` every watch_period and sets
  // what it answers (empty clears); an answer that cannot be made for lack of memory is asked
  // again the next time. `current` must stay callable until stop_watching.
  void watch(std::string_view source, std::function<std::string()> current);
  // Ends the watching thread; the notices it set stay.
  void stop_watching();
  static constexpr std::chrono::milliseconds watch_period{200};

  // The line of the entry dialog while it waits; empty once it has closed.
  void set_dialog(std::string_view line);
  // The line of the board's mode while the board shows something else than the match; empty
  // while it shows the match. Watched as a live notice is, every watch_period.
  void set_mode(std::string_view line);
  void watch_mode(std::function<std::string()> current);

  NoticeLines shown() const;
  // One more on every change, so that a reader redraws only when something changed.
  uint64_t version() const { return version_.load(std::memory_order_acquire); }
  // Called after every change, on the thread that made it, so that a reader need not ask; it
  // must return at once. Empty: none.
  void set_listener(std::function<void()> listener);

  // A line for after the end: the host writes these to standard error once it has given the
  // terminal back, so that they stay on the terminal after the program.
  void report_at_exit(std::string_view line);
  std::vector<std::string> exit_report() const;

 private:
  struct Live {
    std::string source;
    std::string text;
  };
  struct Watched {
    std::string source;  // empty: the board's mode
    std::function<std::string()> current;
  };
  void changed();
  void run_watch();

  mutable std::mutex mutex_;
  std::vector<std::string> notes_;
  std::vector<Live> live_;
  std::string dialog_;
  std::string mode_;
  std::vector<std::string> exit_report_;
  std::function<void()> listener_;
  std::atomic<uint64_t> version_{0};

  std::mutex watch_mutex_;
  std::condition_variable watch_stop_;
  std::vector<Watched> watched_;  // under watch_mutex_
  bool watch_stopping_ = false;   // under watch_mutex_
  std::thread watcher_;
};

}  // namespace sb
