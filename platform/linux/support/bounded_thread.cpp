#include "support/bounded_thread.h"

namespace sb {

BoundedThread::~BoundedThread() {
  if (thread_.joinable()) thread_.join();
}

bool BoundedThread::join_until(std::chrono::steady_clock::time_point deadline) {
  if (!thread_.joinable()) return true;
  std::unique_lock<std::mutex> lock(done_->mutex);
  if (!done_->ended.wait_until(lock, deadline, [this] { return done_->done; })) {
    lock.unlock();
    thread_.detach();
    return false;
  }
  lock.unlock();
  thread_.join();
  return true;
}

}  // namespace sb
