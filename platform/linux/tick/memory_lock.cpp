#include "tick/memory_lock.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace sb {
namespace {

// The runtime a tick calls into: the C library (clock, sleep, locks, ioctl), the C++ runtime
// (std::function, the mutexes' wrappers), the unwinder it needs, and the dynamic loader, which
// binds each library call the first time it is made.
constexpr std::array<std::string_view, 4> runtime_libraries = {"libc.so", "libstdc++.so",
                                                               "libgcc_s.so", "ld-linux"};

enum class Rank : uint8_t { program, process, runtime, none };

std::string_view file_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Rank rank_of(std::string_view path, std::string_view program) {
  if (path.empty()) return Rank::none;
  if (path == program) return Rank::program;
  if (path == "[heap]" || path == "[stack]") return Rank::process;
  const std::string_view name = file_name(path);
  for (std::string_view library : runtime_libraries) {
    if (name.substr(0, library.size()) == library) return Rank::runtime;
  }
  return Rank::none;
}

struct RankedRange {
  MemoryRange range;
  Rank rank;
};

}  // namespace

std::vector<MemoryRange> tick_ranges(std::string_view maps, std::string_view program) {
  std::vector<RankedRange> ranked;
  Rank previous_rank = Rank::none;
  uintptr_t previous_end = 0;
  std::istringstream lines{std::string(maps)};
  for (std::string line; std::getline(lines, line);) {
    // start-end perms offset device inode [path]
    std::istringstream fields(line);
    std::string span;
    std::string permissions;
    std::string offset;
    std::string device;
    std::string inode;
    fields >> span >> permissions >> offset >> device >> inode;
    std::string path;
    std::getline(fields >> std::ws, path);
    const std::size_t dash = span.find('-');
    if (dash == std::string::npos || permissions.empty()) continue;
    MemoryRange range;
    range.start = static_cast<uintptr_t>(std::strtoull(span.substr(0, dash).c_str(), nullptr, 16));
    range.end = static_cast<uintptr_t>(std::strtoull(span.substr(dash + 1).c_str(), nullptr, 16));
    Rank rank = rank_of(path, program);
    // A nameless mapping right after a file's is that file's zeroed data.
    if (rank == Rank::none && path.empty() && range.start == previous_end) rank = previous_rank;
    previous_rank = rank;
    previous_end = range.end;
    if (rank == Rank::none || permissions[0] != 'r' || range.end <= range.start) continue;
    range.what = path.empty() ? "the data of the mapping before" : path;
    ranked.push_back({range, rank});
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const RankedRange& a, const RankedRange& b) { return a.rank < b.rank; });
  std::vector<MemoryRange> ranges;
  for (RankedRange& entry : ranked) ranges.push_back(std::move(entry.range));
  return ranges;
}

MemoryLock lock_tick_memory() {
  MemoryLock lock;
  rlimit limit{};
  lock.limit_bytes = getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                         ? static_cast<uint64_t>(limit.rlim_cur)
                         : UINT64_MAX;
  std::ifstream file("/proc/self/maps");
  const std::string maps((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  char program[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  const std::string_view program_path(program, length > 0 ? static_cast<std::size_t>(length) : 0);
  for (const MemoryRange& range : tick_ranges(maps, program_path)) {
    const std::size_t bytes = range.end - range.start;
    lock.wanted_bytes += bytes;
    if (mlock(reinterpret_cast<const void*>(range.start), bytes) == 0) {
      lock.locked_bytes += bytes;
    } else if (lock.first_failure.empty()) {
      lock.first_failure = range.what + ": " + std::strerror(errno);
    }
  }
  return lock;
}

bool lock_stack_top(std::size_t bytes) {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return false;
  void* lowest = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
  pthread_attr_destroy(&attributes);
  if (!known) return false;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t top = reinterpret_cast<uintptr_t>(lowest) + size;
  const uintptr_t from = (top - std::min(bytes, size)) & ~(page - 1);
  // mlock brings every page in before it returns.
  return mlock(reinterpret_cast<const void*>(from), top - from) == 0;
}

}  // namespace sb
