#pragma once
// A host feature's thread that the end waits for only so long. A thread can be held in a call
// that does not come back (a write to a disk that stopped answering, a name lookup, the open of
// a FIFO): the end then goes on without it and the thread is left to the process's end, which
// follows at once. An object the thread uses must then outlive the end: its owner lets go of it
// (abandon) instead of destroying it.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace sb {

// How long the end waits for each feature's thread.
inline constexpr std::chrono::milliseconds feature_end_patience{1500};

class BoundedThread {
 public:
  BoundedThread() = default;
  // Runs body(stop_token) on a thread of its own, at once.
  template <typename Body>
  explicit BoundedThread(Body&& body) : done_(std::make_shared<Done>()) {
    thread_ = std::thread(
        [done = done_, token = stop_.get_token(), run = std::forward<Body>(body)]() mutable {
          const Finished finished{done};
          run(token);
        });
  }
  // Joins a thread that was neither joined nor left.
  ~BoundedThread();
  BoundedThread(BoundedThread&&) = delete;
  BoundedThread& operator=(BoundedThread&&) = delete;

  void request_stop() { stop_.request_stop(); }
  std::stop_token stop_token() const { return stop_.get_token(); }
  bool running() const { return thread_.joinable(); }

  // Waits until the thread has ended (true, joined) or the deadline has passed (false: the
  // thread is left running, and its objects must stay).
  bool join_until(std::chrono::steady_clock::time_point deadline);

 private:
  struct Done {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  // Marks the thread ended however its body ends.
  struct Finished {
    std::shared_ptr<Done> done;
    ~Finished() {
      {
        const std::lock_guard<std::mutex> guard(done->mutex);
        done->done = true;
      }
      done->ended.notify_all();
    }
  };

  std::shared_ptr<Done> done_;
  std::stop_source stop_;
  std::thread thread_;  // last: starts after the members above are ready
};

}  // namespace sb
