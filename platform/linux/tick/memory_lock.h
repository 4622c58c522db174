#pragma once
// Keeps the pages a tick runs through in memory, so that a tick never waits for one to be read
// back: the program's code is a file the kernel may drop from memory under pressure, and its data
// may go to swap. Locked are the program's own code and data, those of the C and C++ runtime and
// of the dynamic loader, the heap and the main thread's stack as they stand after start-up (the
// host's records live there), and the top of the tick thread's stack.
//
// Not mlockall: with MCL_FUTURE every later mapping must fit under RLIMIT_MEMLOCK (8 MiB by
// default, 64 KiB on older systems) or its allocation fails, a new thread's stack and curses'
// windows included; and MCL_CURRENT needs the whole address space under the limit, the 8 MiB
// reserved for each thread's stack and the arenas of the allocator with it. The pages locked here
// are the few MiB the tick can touch, each range locked on its own, so that what the limit does
// not allow is left out and said, and nothing else fails.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

struct MemoryRange {
  uintptr_t start = 0;
  uintptr_t end = 0;
  std::string what;  // the mapping's file or kind
};

// The ranges of the tick's pages in a listing of /proc/PID/maps, the most needed first: the
// program's own (program names its file), the heap and the stack, then the runtime's.
std::vector<MemoryRange> tick_ranges(std::string_view maps, std::string_view program);

struct MemoryLock {
  uint64_t wanted_bytes = 0;
  uint64_t locked_bytes = 0;
  uint64_t limit_bytes = 0;   // RLIMIT_MEMLOCK; UINT64_MAX for none
  std::string first_failure;  // what the first range left out was, and why
  bool complete() const { return locked_bytes == wanted_bytes; }
};

// Locks the ranges of this process's tick pages.
MemoryLock lock_tick_memory();

// Locks the top `bytes` of the calling thread's stack, touching them first; false when refused.
bool lock_stack_top(std::size_t bytes);

}  // namespace sb
