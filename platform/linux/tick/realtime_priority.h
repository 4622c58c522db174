#pragma once
// Real-time priority for the calling thread, by the first way that works: SCHED_FIFO set
// directly (the user has CAP_SYS_NICE, or an rtprio limit that allows it, as the package gives
// its group), else RealtimeKit over the system bus (the desktop's way: SCHED_RR for a user of a
// local session), else none, and the thread keeps the normal policy.

#include <cstdint>
#include <string>

namespace sb {

enum class RealtimeWay : uint8_t { none, scheduler, realtimekit };

struct RealtimeGrant {
  RealtimeWay way = RealtimeWay::none;
  int priority = 0;     // the real-time priority the thread runs at, 0 with none
  std::string refusal;  // with none: what each way answered
};

// priority: the one wanted; a lower one is taken where the rtprio limit or RealtimeKit allow no
// more.
RealtimeGrant make_thread_realtime(int priority);

// "SCHED_FIFO 11", "SCHED_RR 11 (RealtimeKit)" or "normal", for figures and messages.
std::string describe(const RealtimeGrant& grant);

}  // namespace sb
