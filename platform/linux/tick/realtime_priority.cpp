#include "tick/realtime_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "tick/realtimekit.h"

namespace sb {
namespace {

int set_fifo(int priority) {
  sched_param parameters{};
  parameters.sched_priority = priority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
}

// The highest priority the rtprio limit allows an unprivileged user, 0 for none.
int rtprio_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<int>(limit.rlim_cur);
}

}  // namespace

RealtimeGrant make_thread_realtime(int priority) {
  RealtimeGrant grant;
  int refused = set_fifo(priority);
  int fifo_priority = priority;
  if (refused == EPERM && rtprio_limit() > 0 && rtprio_limit() < priority) {
    fifo_priority = rtprio_limit();
    refused = set_fifo(fifo_priority);
  }
  if (refused == 0) {
    grant.way = RealtimeWay::scheduler;
    grant.priority = fifo_priority;
    return grant;
  }
  const RealtimeKitGrant kit = realtimekit_make_realtime(gettid(), priority);
  if (kit.granted) {
    grant.way = RealtimeWay::realtimekit;
    grant.priority = kit.priority;
    return grant;
  }
  grant.refusal =
      "SCHED_FIFO " + std::to_string(priority) + ": " + std::strerror(refused) + "; " + kit.error;
  return grant;
}

std::string describe(const RealtimeGrant& grant) {
  switch (grant.way) {
    case RealtimeWay::scheduler: return "SCHED_FIFO " + std::to_string(grant.priority);
    case RealtimeWay::realtimekit:
      return "SCHED_RR " + std::to_string(grant.priority) + " (RealtimeKit)";
    case RealtimeWay::none: break;
  }
  return "normal";
}

}  // namespace sb
