#pragma once
// A deadline for each connection's whole request: the request line and every header must have
// arrived within a fixed time of the connection opening, however the bytes trickle in. A
// connection whose request is not complete by then is cut. The slots are allocated once, one per
// connection the view may hold, so that a connection costs no allocation here.
//
// Used by the view's one polling thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sb::web {

class RequestDeadlines {
 public:
  using Clock = std::chrono::steady_clock;

  struct Slot {
    int fd = -1;
    Clock::time_point deadline;
    bool pending = false;  // its request is not complete yet
    Slot* earlier = nullptr;
    Slot* later = nullptr;  // pending slots in deadline order; free slots through `later`
  };

  RequestDeadlines(std::size_t capacity, Clock::duration limit);

  // A connection on socket fd opened at `now`; nullptr when every slot is taken.
  Slot* opened(int fd, Clock::time_point now);
  // Its request has arrived whole: no deadline any more.
  void completed(Slot* slot);
  // The connection has closed; its slot is free again.
  void closed(Slot* slot);

  // Calls cut(fd) once for each connection whose request was still incomplete at its deadline.
  template <typename Cut>
  void expire(Clock::time_point now, Cut&& cut) {
    while (first_ != nullptr && first_->deadline <= now) {
      Slot* slot = first_;
      unlink(slot);
      ++cut_;
      cut(slot->fd);
    }
  }

  // Cuts the connection that has waited longest for its request, other than `keep` (one just
  // opened): cut(fd) once. False when there is none.
  template <typename Cut>
  bool cut_oldest(const Slot* keep, Cut&& cut) {
    Slot* slot = first_;
    if (slot == nullptr || slot == keep) return false;
    unlink(slot);
    ++cut_;
    cut(slot->fd);
    return true;
  }

  // How long until the next deadline, if a request is pending.
  std::optional<Clock::duration> until_next(Clock::time_point now) const;

  std::size_t pending() const { return pending_count_; }
  uint64_t cut_so_far() const { return cut_; }

 private:
  void unlink(Slot* slot);

  const Clock::duration limit_;
  std::vector<Slot> slots_;
  Slot* free_ = nullptr;
  Slot* first_ = nullptr;
  Slot* last_ = nullptr;
  std::size_t pending_count_ = 0;
  uint64_t cut_ = 0;
};

}  // namespace sb::web
