// Locking the tick's pages under a memlock limit too small for them: what does not fit is left
// out and said, and every later allocation still works.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "tick/memory_lock.h"

namespace sb {
namespace {

// In a child without CAP_IPC_LOCK, which would lift the limit: 0 when all went as it must.
int lock_under_a_small_limit() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct capabilities[2] = {};
  if (syscall(SYS_capget, &header, capabilities) != 0) return 10;
  capabilities[CAP_IPC_LOCK / 32].effective &= ~(1u << (CAP_IPC_LOCK % 32));
  if (syscall(SYS_capset, &header, capabilities) != 0) return 11;
  const rlimit small{64 * 1024, 64 * 1024};
  if (setrlimit(RLIMIT_MEMLOCK, &small) != 0) return 12;
  const MemoryLock lock = lock_tick_memory();
  if (lock.complete() || lock.wanted_bytes <= small.rlim_cur) return 13;
  if (lock.locked_bytes > small.rlim_cur || lock.limit_bytes != small.rlim_cur) return 14;
  if (lock.first_failure.find(std::strerror(ENOMEM)) == std::string::npos) return 15;
  // Nothing was locked for the future: a large allocation after it is not refused.
  constexpr std::size_t big = 32 * 1024 * 1024;
  const std::unique_ptr<char[]> block(new (std::nothrow) char[big]);
  if (!block) return 16;
  std::memset(block.get(), 1, big);
  return 0;
}

TEST(LockTickMemory, UnderASmallLimitLeavesOutWhatDoesNotFitAndRefusesNothingLater) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(lock_under_a_small_limit());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace sb
