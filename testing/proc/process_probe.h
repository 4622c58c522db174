#pragma once
// What another process spends, read from /proc: its memory, its descriptors, its CPU time in
// all and per thread, and how often each of its threads went to sleep and woke.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sb::bench {

struct ThreadUse {
  int id = 0;                       // the thread's id, to match two readings
  std::string name;                 // the thread's name (comm)
  double cpu_seconds = 0;           // on a processor: the scheduler's count, to the nanosecond
  uint64_t voluntary_switches = 0;  // each a sleep that ended in a wake-up
};

// Resident memory (VmRSS) and its peak over the process's life (VmHWM), KiB; 0 when gone.
uint64_t resident_kib(pid_t pid);
uint64_t peak_resident_kib(pid_t pid);
// Resident memory with each shared page divided among the processes that map it (Pss), KiB.
uint64_t proportional_kib(pid_t pid);
// Descriptors the process has open.
std::size_t open_descriptors(pid_t pid);
double cpu_seconds(pid_t pid);
std::vector<ThreadUse> thread_uses(pid_t pid);
// The CPU time between two readings of thread_uses of the threads seen in the second, or of those
// of one name; a thread that started between them counts from its start, one that ended is missed.
double cpu_seconds_between(const std::vector<ThreadUse>& before,
                           const std::vector<ThreadUse>& after, std::string_view name = {});

// Samples a process's resident memory and descriptors every 20 ms on a thread of its own; the
// highest of each since the last reset.
class ProcessSampler {
 public:
  explicit ProcessSampler(pid_t pid);
  ~ProcessSampler();
  ProcessSampler(const ProcessSampler&) = delete;
  ProcessSampler& operator=(const ProcessSampler&) = delete;

  void reset();
  uint64_t max_resident_kib() const { return max_resident_.load(); }
  std::size_t max_descriptors() const { return max_descriptors_.load(); }

 private:
  const pid_t pid_;
  std::atomic<uint64_t> max_resident_{0};
  std::atomic<std::size_t> max_descriptors_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace sb::bench
