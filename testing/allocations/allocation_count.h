#pragma once
// Counts the calls of the global allocation functions of this program. The counting operator new
// replaces the library's in every program that links allocation_count.cpp.

#include <cstdint>

namespace sb::testing {

// Allocations made by any thread since the program started.
uint64_t allocations_so_far();

// The allocations made while `work` runs.
template <typename Work>
uint64_t allocations_during(Work&& work) {
  const uint64_t before = allocations_so_far();
  work();
  return allocations_so_far() - before;
}

}  // namespace sb::testing
