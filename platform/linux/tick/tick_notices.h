#pragma once
// What the operator is told at the start when the tick runs without what keeps it on time under
// load: real-time priority, and its memory locked. One line each for the notices below the
// console, saying what is missing and how to grant it.

#include <string>

#include "tick/memory_lock.h"
#include "tick/realtime_priority.h"

namespace sb {

// The group whose members the package gives an rtprio and a memlock limit
// (/etc/security/limits.d/scoreboard.conf).
inline constexpr const char* realtime_group = "scoreboard";

struct GrantAdvice {
  std::string program;        // for the manual page
  std::string user;           // who runs the program
  bool group_exists = false;  // the package's group is there
  bool in_group = false;      // this process runs with it
};

// The advice for this process, from the group database and its own groups.
GrantAdvice grant_advice_here(const char* program);

// Empty when nothing is missing.
std::string realtime_notice(const RealtimeGrant& grant, const GrantAdvice& advice);
std::string memory_notice(const MemoryLock& lock, bool stack_locked, const GrantAdvice& advice);

}  // namespace sb
