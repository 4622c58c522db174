#include "process_probe.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sb::bench {
namespace {

std::string proc(pid_t pid) { return "/proc/" + std::to_string(pid); }

uint64_t status_field(const std::string& path, const std::string& field) {
  std::ifstream status(path);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1));
  }
  return 0;
}

// User + system time from a stat file, in seconds. The name in parentheses may hold blanks.
double stat_cpu_seconds(const std::string& path) {
  std::ifstream stat(path);
  std::string line;
  std::getline(stat, line);
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(line.substr(name_end + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) user = std::stoull(field);
    if (number == 15) system = std::stoull(field);
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The first field of a schedstat file: nanoseconds on a processor. Exact where the user and
// system times of stat come in ticks of 10 ms.
double schedstat_cpu_seconds(const std::string& path) {
  std::ifstream schedstat(path);
  unsigned long long nanoseconds = 0;
  if (!(schedstat >> nanoseconds)) return -1;
  return static_cast<double>(nanoseconds) / 1e9;
}

}  // namespace

uint64_t proportional_kib(pid_t pid) { return status_field(proc(pid) + "/smaps_rollup", "Pss"); }

uint64_t resident_kib(pid_t pid) { return status_field(proc(pid) + "/status", "VmRSS"); }

uint64_t peak_resident_kib(pid_t pid) { return status_field(proc(pid) + "/status", "VmHWM"); }

std::size_t open_descriptors(pid_t pid) {
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator entry(proc(pid) + "/fd", error), end;
       !error && entry != end; entry.increment(error)) {
    ++count;
  }
  return count;
}

double cpu_seconds(pid_t pid) { return stat_cpu_seconds(proc(pid) + "/stat"); }

std::vector<ThreadUse> thread_uses(pid_t pid) {
  std::vector<ThreadUse> uses;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(proc(pid) + "/task", error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string task = entry->path().string();
    ThreadUse use;
    use.id = std::atoi(entry->path().filename().c_str());
    std::ifstream comm(task + "/comm");
    std::getline(comm, use.name);
    use.cpu_seconds = schedstat_cpu_seconds(task + "/schedstat");
    if (use.cpu_seconds < 0) use.cpu_seconds = stat_cpu_seconds(task + "/stat");
    use.voluntary_switches = status_field(task + "/status", "voluntary_ctxt_switches");
    uses.push_back(use);
  }
  return uses;
}

double cpu_seconds_between(const std::vector<ThreadUse>& before,
                           const std::vector<ThreadUse>& after, std::string_view name) {
  double total = 0;
  for (const ThreadUse& use : after) {
    if (!name.empty() && use.name != name) continue;
    const auto earlier = std::find_if(before.begin(), before.end(),
                                      [&](const ThreadUse& old) { return old.id == use.id; });
    total += use.cpu_seconds - (earlier != before.end() ? earlier->cpu_seconds : 0);
  }
  return total;
}

ProcessSampler::ProcessSampler(pid_t pid) : pid_(pid) {
  thread_ = std::thread([this] {
    while (!stopping_) {
      const uint64_t resident = resident_kib(pid_);
      const std::size_t descriptors = open_descriptors(pid_);
      if (resident > max_resident_) max_resident_ = resident;
      if (descriptors > max_descriptors_) max_descriptors_ = descriptors;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
}

ProcessSampler::~ProcessSampler() {
  stopping_ = true;
  thread_.join();
}

void ProcessSampler::reset() {
  max_resident_ = 0;
  max_descriptors_ = 0;
}

}  // namespace sb::bench
