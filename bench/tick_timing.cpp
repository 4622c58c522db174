// Tick timing: the Linux tick source run for a while, each tick driving a program's whole tick
// on a platform that discards its output, with how late every tick started against its
// deadline, the longest gap between two ticks and the drift of ticks fired against ticks due;
// and cyclictest beside it over the same seconds, at the same period, for the operating system's
// own limit on the same machine at the same moments. The tick gets its priority and locks its
// memory as the programs do; with --user it runs as that user while cyclictest keeps root's
// priority. Histograms go to files for the plot.
//
//   sb-bench-tick-timing [--seconds N] [--label NAME] [--histograms DIR] [--user NAME]
//                        [--cyclictest-priority P] [--no-cyclictest] [--cyclictest-laptop]
//                        [--hold-cpu-latency]
//
// cyclictest holds /dev/cpu_dma_latency at 0 while it runs, which keeps idle processors out of
// their deep sleep states for everything on the machine, the tick included. --cyclictest-laptop
// runs it without that request, so that --hold-cpu-latency (the tick's process making the same
// request, as the host option does) can be measured against the tick without it.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "discard_platform.h"
#include "figures.h"
#include "lateness_stats.h"
#include "started_program.h"
#include "tick/cpu_latency_hold.h"
#include "tick/memory_lock.h"
#include "tick/tick_schedule.h"
#include "tick/tick_source.h"
#include "tick_period.h"

namespace sb::bench {
namespace {

constexpr const char* driven_program = "countup-console";
constexpr uint64_t cyclictest_histogram_us = 20000;

struct TickTimingOptions {
  double seconds = 60;
  std::string label = "idle";
  std::string histograms;  // directory; empty: none written
  std::string user;        // run the tick as this user; empty: as the caller
  int cyclictest_priority = 80;
  bool cyclictest = true;
  bool cyclictest_laptop = false;
  bool hold_cpu_latency = false;
};

bool parse(int argc, char** argv, TickTimingOptions& options) {
  for (int arg = 1; arg < argc; ++arg) {
    const std::string_view name = argv[arg];
    const bool has_value = arg + 1 < argc;
    if (name == "--seconds" && has_value) {
      options.seconds = std::atof(argv[++arg]);
    } else if (name == "--label" && has_value) {
      options.label = argv[++arg];
    } else if (name == "--histograms" && has_value) {
      options.histograms = argv[++arg];
    } else if (name == "--user" && has_value) {
      options.user = argv[++arg];
    } else if (name == "--cyclictest-priority" && has_value) {
      options.cyclictest_priority = std::atoi(argv[++arg]);
    } else if (name == "--no-cyclictest") {
      options.cyclictest = false;
    } else if (name == "--cyclictest-laptop") {
      options.cyclictest_laptop = true;
    } else if (name == "--hold-cpu-latency") {
      options.hold_cpu_latency = true;
    } else {
      return false;
    }
  }
  return options.seconds > 0 && options.cyclictest_priority > 0 &&
         options.cyclictest_priority < 100;
}

struct TickRun {
  LatenessHistogram lateness;
  uint64_t longest_gap_ns = 0;
  uint64_t fired = 0;
  uint64_t dropped = 0;
  uint64_t due = 0;
  int way = 0;  // a RealtimeWay
  int priority = 0;
  uint64_t memory_wanted = 0;
  uint64_t memory_locked = 0;
  bool stack_locked = false;
  bool latency_held = false;
};

TickRun run_tick_source(double seconds, bool hold_cpu_latency) {
  TickRun result;
  CpuLatencyHold hold;
  if (hold_cpu_latency) {
    if (const Outcome<> held = hold.hold(); !held.ok()) {
      std::fprintf(stderr, "sb-bench-tick-timing: %s\n", held.failure().c_str());
    }
  }
  result.latency_held = hold.held();
  const ProgramInfo* info = find_program(driven_program);
  DiscardPlatform platform;
  StartedProgram program(*info, platform, [&](uint8_t key) { platform.queue_key(key); });

  const auto expected = static_cast<std::size_t>(seconds / tick_period_seconds) + 64;
  std::vector<uint64_t> late_ns;
  late_ns.reserve(expected);
  uint64_t previous_start = 0;
  TickSource* running_source = nullptr;
  TickSource source([&](uint64_t index) {
    const uint64_t now = monotonic_now_ns();
    const uint64_t deadline = running_source->start_ns() + tick_offset_ns(index);
    if (late_ns.size() < late_ns.capacity()) late_ns.push_back(now > deadline ? now - deadline : 0);
    if (previous_start != 0 && now - previous_start > result.longest_gap_ns) {
      result.longest_gap_ns = now - previous_start;
    }
    previous_start = now;
    program.tick();
  });
  running_source = &source;
  // As the host does: the pages locked before the tick starts.
  const MemoryLock memory = lock_tick_memory();
  source.start();
  sleep_until_monotonic(source.start_ns() + static_cast<uint64_t>(seconds * 1e9));
  const uint64_t stopped = monotonic_now_ns();
  source.stop();

  const TickStats stats = source.stats();
  const RealtimeGrant grant = source.realtime();
  if (grant.way == RealtimeWay::none) {
    std::fprintf(stderr, "sb-bench-tick-timing: the tick runs without real-time priority: %s\n",
                 grant.refusal.c_str());
  }
  result.fired = stats.fired;
  result.dropped = stats.dropped;
  result.due = last_tick_at_or_before(stopped - source.start_ns());
  result.way = static_cast<int>(grant.way);
  result.priority = grant.priority;
  result.memory_wanted = memory.wanted_bytes;
  result.memory_locked = memory.locked_bytes;
  result.stack_locked = stats.stack_locked;
  for (uint64_t late : late_ns) result.lateness.add(late / 1000);
  return result;
}

// A tick run as text, from the child that ran it as another user.
void write_run(const TickRun& run, std::ostream& out) {
  out << run.longest_gap_ns << ' ' << run.fired << ' ' << run.dropped << ' ' << run.due << ' '
      << run.way << ' ' << run.priority << ' ' << run.memory_wanted << ' ' << run.memory_locked
      << ' ' << run.stack_locked << ' ' << run.latency_held << '\n';
  run.lateness.write(out);
}

bool read_run(std::istream& in, TickRun& run) {
  if (!(in >> run.longest_gap_ns >> run.fired >> run.dropped >> run.due >> run.way >>
        run.priority >> run.memory_wanted >> run.memory_locked >> run.stack_locked >>
        run.latency_held)) {
    return false;
  }
  for (uint64_t microseconds = 0, count = 0; in >> microseconds >> count;) {
    run.lateness.add(microseconds, count);
  }
  return true;
}

bool become(const std::string& user) {
  const passwd* entry = getpwnam(user.c_str());
  return entry != nullptr && initgroups(user.c_str(), entry->pw_gid) == 0 &&
         setgid(entry->pw_gid) == 0 && setuid(entry->pw_uid) == 0;
}

// The tick run in a child that has become the user; false when the child failed.
bool run_tick_source_as(const std::string& user, const TickTimingOptions& options, TickRun& run) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return false;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(pipe_ends[0]);
    if (!become(user)) {
      std::fprintf(stderr, "sb-bench-tick-timing: cannot become the user %s\n", user.c_str());
      _exit(1);
    }
    std::ostringstream text;
    write_run(run_tick_source(options.seconds, options.hold_cpu_latency), text);
    const std::string bytes = text.str();
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t written = write(pipe_ends[1], bytes.data() + done, bytes.size() - done);
      if (written <= 0) _exit(1);
      done += static_cast<std::size_t>(written);
    }
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  std::istringstream text(bytes);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && read_run(text, run);
}

// cyclictest started beside the tick; its histogram is read when it has run its loops.
class Cyclictest {
 public:
  Cyclictest(double seconds, int priority, bool laptop) {
    // cyclictest runs on with no loops given: the count is at least one.
    const auto loops = std::max<uint64_t>(1, static_cast<uint64_t>(seconds / tick_period_seconds));
    const auto interval_us = static_cast<uint64_t>(tick_period_us + 0.5);
    std::vector<std::string> words = {"cyclictest", "-q",
                                      "-t",         "1",
                                      "-p",         std::to_string(priority),
                                      "-i",         std::to_string(interval_us),
                                      "-l",         std::to_string(loops),
                                      "-h",         std::to_string(cyclictest_histogram_us)};
    if (laptop) words.emplace_back("--laptop");
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipe_ends[1], STDOUT_FILENO);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, STDERR_FILENO);
      close(pipe_ends[0]);
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(pipe_ends[1]);
    output_ = fdopen(pipe_ends[0], "r");
  }

  // cyclictest -h prints one "latency count" line per microsecond bucket, then "#" lines.
  bool finish(LatenessHistogram& lateness, uint64_t& overflows) {
    if (pid_ <= 0 || output_ == nullptr) return false;
    char line[256];
    while (std::fgets(line, sizeof line, output_) != nullptr) {
      unsigned long long bucket = 0;
      unsigned long long count = 0;
      if (std::sscanf(line, "%llu %llu", &bucket, &count) == 2) {
        if (count > 0) lateness.add(bucket, count);
      } else if (std::sscanf(line, "# Histogram Overflows: %llu", &count) == 1) {
        overflows = count;
      }
    }
    std::fclose(output_);
    output_ = nullptr;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && lateness.samples() > 0;
  }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
};

void print_lateness(const std::string& prefix, const std::string& label,
                    const LatenessHistogram& lateness) {
  print_figure(prefix + "_late_median." + label, static_cast<double>(lateness.percentile(0.5)),
               "us");
  print_figure(prefix + "_late_p99." + label, static_cast<double>(lateness.percentile(0.99)), "us");
  print_figure(prefix + "_late_p99.9." + label, static_cast<double>(lateness.percentile(0.999)),
               "us");
  print_figure(prefix + "_late_max." + label, static_cast<double>(lateness.max()), "us");
}

void write_histogram(const TickTimingOptions& options, const std::string& source,
                     const LatenessHistogram& lateness) {
  if (options.histograms.empty()) return;
  std::ofstream out(options.histograms + "/" + options.label + "-" + source + ".dat");
  lateness.write(out);
}

void print_tick(const std::string& label, const TickRun& ticks) {
  print_figure("tick_realtime." + label, ticks.way,
               "(0: normal policy, 1: SCHED_FIFO set directly, 2: SCHED_RR from RealtimeKit)");
  print_figure("tick_priority." + label, ticks.priority, "(real-time priority)");
  print_figure("tick_memory_locked." + label, static_cast<double>(ticks.memory_locked) / 1024,
               "KiB");
  print_figure("tick_memory_to_lock." + label, static_cast<double>(ticks.memory_wanted) / 1024,
               "KiB");
  print_figure("tick_stack_locked." + label, ticks.stack_locked ? 1 : 0, "(1: locked)");
  print_figure("tick_cpu_latency_held." + label, ticks.latency_held ? 1 : 0,
               "(1: /dev/cpu_dma_latency held at 0 by the tick's process)");
  print_lateness("tick", label, ticks.lateness);
  print_figure("tick_longest_gap." + label, static_cast<double>(ticks.longest_gap_ns) / 1e6, "ms");
  print_figure("tick_fired." + label, static_cast<double>(ticks.fired), "ticks");
  print_figure("tick_due." + label, static_cast<double>(ticks.due), "ticks");
  print_figure("tick_dropped." + label, static_cast<double>(ticks.dropped), "ticks");
  print_figure("tick_drift." + label,
               static_cast<double>(ticks.fired) - static_cast<double>(ticks.due), "ticks");
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb::bench;
  TickTimingOptions options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: sb-bench-tick-timing [--seconds N] [--label NAME] [--histograms DIR] "
                 "[--user NAME] [--cyclictest-priority P] [--no-cyclictest] "
                 "[--cyclictest-laptop] [--hold-cpu-latency]\n");
    return 2;
  }
  // Beside, not after: both run over the same seconds.
  std::optional<Cyclictest> cyclictest_run;
  if (options.cyclictest) {
    cyclictest_run.emplace(options.seconds, options.cyclictest_priority, options.cyclictest_laptop);
  }
  TickRun ticks;
  if (options.user.empty()) {
    ticks = run_tick_source(options.seconds, options.hold_cpu_latency);
  } else if (!run_tick_source_as(options.user, options, ticks)) {
    std::fprintf(stderr, "sb-bench-tick-timing: the tick run as %s failed\n", options.user.c_str());
    return 1;
  }
  const std::string& label = options.label;
  print_tick(label, ticks);
  write_histogram(options, "ticks", ticks.lateness);
  if (!cyclictest_run) return 0;

  LatenessHistogram cyclictest;
  uint64_t overflows = 0;
  if (!cyclictest_run->finish(cyclictest, overflows)) {
    std::fprintf(stderr, "sb-bench-tick-timing: cyclictest (rt-tests) did not run\n");
    return 1;
  }
  print_figure("cyclictest_priority." + label, options.cyclictest_priority,
               "(SCHED_FIFO priority)");
  print_figure("cyclictest_cpu_latency_held." + label, options.cyclictest_laptop ? 0 : 1,
               "(1: /dev/cpu_dma_latency held at 0 by cyclictest)");
  print_lateness("cyclictest", label, cyclictest);
  print_figure("cyclictest_overflows." + label, static_cast<double>(overflows),
               "samples over 20 ms");
  const uint64_t reference_p99 = cyclictest.percentile(0.99);
  print_figure("tick_p99_to_cyclictest." + label,
               static_cast<double>(ticks.lateness.percentile(0.99)) /
                   static_cast<double>(reference_p99 == 0 ? 1 : reference_p99),
               "x");
  write_histogram(options, "cyclictest", cyclictest);
  return 0;
}
