#pragma once
// RealtimeKit, the system service through which a desktop gives its users' threads real-time
// priority without a privilege of their own: asked over the system bus, it grants SCHED_RR up to
// its own highest priority to a thread of a process whose RLIMIT_RTTIME is no higher than its
// limit, and takes it back from a thread that would starve the machine.

#include <sys/types.h>

#include <string>

namespace sb {

struct RealtimeKitGrant {
  bool granted = false;
  int priority = 0;   // the priority granted, at most the service's highest
  std::string error;  // why not, when not granted
};

// Asks for the thread (a kernel thread id of this process) at the priority, or the service's
// highest if that is lower. Lowers this process's RLIMIT_RTTIME to the service's limit first,
// as the service requires. Waits at most a few seconds for an answer.
RealtimeKitGrant realtimekit_make_realtime(pid_t thread, int priority);

}  // namespace sb
