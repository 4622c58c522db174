#include "tick/tick_notices.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace sb {
namespace {

std::string how_to_grant(const GrantAdvice& advice) {
  if (advice.group_exists && !advice.in_group) {
    return "sudo adduser " + advice.user + " " + realtime_group + ", log in again";
  }
  return "see REAL-TIME PRIORITY in man " + advice.program;
}

}  // namespace

GrantAdvice grant_advice_here(const char* program) {
  GrantAdvice advice;
  advice.program = program;
  const passwd* user = getpwuid(getuid());
  advice.user = user != nullptr ? user->pw_name : std::to_string(getuid());
  const group* found = getgrnam(realtime_group);
  advice.group_exists = found != nullptr;
  if (found == nullptr) return advice;
  const gid_t wanted = found->gr_gid;
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
  if (count > 0 && getgroups(count, groups.data()) == count) {
    for (gid_t id : groups) advice.in_group = advice.in_group || id == wanted;
  }
  advice.in_group = advice.in_group || getegid() == wanted;
  return advice;
}

std::string realtime_notice(const RealtimeGrant& grant, const GrantAdvice& advice) {
  if (grant.way != RealtimeWay::none) return {};
  return "No real-time priority: " + how_to_grant(advice);
}

std::string memory_notice(const MemoryLock& lock, bool stack_locked, const GrantAdvice& advice) {
  if (lock.complete() && stack_locked) return {};
  return "Tick memory not locked: " + how_to_grant(advice);
}

}  // namespace sb
