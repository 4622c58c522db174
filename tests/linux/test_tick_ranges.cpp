// Which mappings of a process are the tick's pages, the program's own first.

#include <gtest/gtest.h>

#include "tick/memory_lock.h"

namespace sb {
namespace {

// Feeds one fixed listing of a process's mappings to tick_ranges under two program paths, and
// checks which mappings come back, in what order and with what bounds and names. No live process
// is read, so the addresses can be compared exactly.
constexpr const char* maps =
    R"(5600000000-5600008000 r--p 00000000 fd:01 11 /usr/bin/countup-console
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
  // The order is by role, not by address: the stack comes before the C library. An unnamed mapping
  // counts as zeroed data where it begins at the end of a listed file's, as 7f0002180000 does
  // after libc; the one at 7f0000100000 touches none and is left out, like libcrypto.
  const std::vector<uintptr_t> starts = {0x5600000000,   0x5600008000,   0x5600040000,
                                         0x5600042000,  // the program, its zeroed data
                                         0x5600100000,   0x7ffd00000000,  // heap, main stack
                                         0x7f0002000000, 0x7f0002180000,  // the C library, its data
                                         0x7f0003000000, 0x7f0004000000};  // C++ runtime, loader
  // Stops here on a mismatch, since the loop indexes starts by the size of ranges.
  ASSERT_EQ(ranges.size(), starts.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) EXPECT_EQ(ranges[i].start, starts[i]) << i;
  // Touching mappings stay separate: 5600008000-5600040000 keeps its own end.
  EXPECT_EQ(ranges[1].end, 0x5600040000u);
  EXPECT_EQ(ranges[6].what, "/usr/lib/x86_64-linux-gnu/libc.so.6");
}

TEST(TickRanges, AnotherProgramsFileIsNotTheTicks) {
  for (const MemoryRange& range : tick_ranges(maps, "/usr/bin/lamp-test")) {
    EXPECT_EQ(range.what.find("countup-console"), std::string::npos) << range.what;
  }
}

}  // namespace
}  // namespace sb
