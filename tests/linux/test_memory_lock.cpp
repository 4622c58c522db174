// Locking the tick's pages: which mappings of a process are the tick's, the program's own first;
// and under a memlock limit too small for them, what does not fit is left out and said while
// every later allocation still works.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "memory_lock.h"

namespace sb {
namespace {

constexpr const char* maps = R"(5600000000-5600008000 r--p 00000000 fd:01 11 /usr/bin/countup-console
5600008000-5600040000 r-xp 00008000 fd:01 11 /usr/bin/countup-console
5600040000-5600042000 rw-p 00040000 fd:01 11 /usr/bin/countup-console
5600042000-5600043000 rw-p 00000000 00:00 0
5600100000-5600200000 rw-p 00000000 00:00 0                          [heap]
7f0000000000-7f0000100000 ---p 00000000 00:00 0
7f0000100000-7f0000900000 rw-p 00000000 00:00 0
7f0001000000-7f0001100000 r--p 00000000 fd:01 22 /usr/lib/x86_64-linux-gnu/libcrypto.so.3
7f0002000000-7f0002180000 r-xp 00026000 fd:01 33 /usr/lib/x86_64-linux-gnu/libc.so.6
7f0002180000-7f0002190000 rw-p 00000000 00:00 0
7f0003000000-7f0003100000 r-xp 00099000 fd:01 44 /usr/lib/x86_64-linux-gnu/libstdc++.so.6.0.30
7f0004000000-7f0004001000 r-xp 00000000 fd:01 55 /usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2
7ffd00000000-7ffd00021000 rw-p 00000000 00:00 0                          [stack]
ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0                  [vsyscall]
)";

TEST(TickRanges, TheProgramFirstThenHeapAndStackThenTheRuntimeWithTheirZeroedData) {
  const std::vector<MemoryRange> ranges = tick_ranges(maps, "/usr/bin/countup-console");
  const std::vector<uintptr_t> starts = {
      0x5600000000, 0x5600008000, 0x5600040000, 0x5600042000,  // the program, its zeroed data
      0x5600100000, 0x7ffd00000000,                            // heap, main stack
      0x7f0002000000, 0x7f0002180000,                          // the C library, its data
      0x7f0003000000, 0x7f0004000000};                         // C++ runtime, loader
  ASSERT_EQ(ranges.size(), starts.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) EXPECT_EQ(ranges[i].start, starts[i]) << i;
  EXPECT_EQ(ranges[1].end, 0x5600040000u);
  EXPECT_EQ(ranges[6].what, "/usr/lib/x86_64-linux-gnu/libc.so.6");
}

TEST(TickRanges, AnotherProgramsFileIsNotTheTicks) {
  for (const MemoryRange& range : tick_ranges(maps, "/usr/bin/lamp-test")) {
    EXPECT_EQ(range.what.find("countup-console"), std::string::npos) << range.what;
  }
}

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
