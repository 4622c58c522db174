// Tick timing: the Linux tick source run for a while, each tick driving a program's whole tick
// on a platform that discards its output, with how late every tick started against its
// deadline, the longest gap between two ticks and the drift of ticks fired against ticks due;
// then cyclictest for as long at the same period and priority, for the operating system's own
// limit on the same machine at the same moment. Histograms go to files for the plot.
//
//   sb-bench-tick-timing [--seconds N] [--label NAME] [--histograms DIR] [--no-cyclictest]
//                        [--hold-cpu-latency]
//
// cyclictest holds /dev/cpu_dma_latency at 0 while it runs, which keeps idle processors out of
// their deep sleep states; --hold-cpu-latency does the same around the tick source's run, to
// show what that request is worth on this machine.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cpu_latency_hold.h"
#include "discard_platform.h"
#include "figures.h"
#include "lateness_stats.h"
#include "started_program.h"
#include "tick_period.h"
#include "tick_schedule.h"
#include "tick_source.h"

namespace sb::bench {
namespace {

constexpr const char* driven_program = "countup-console";
constexpr uint64_t cyclictest_histogram_us = 20000;

struct TickTimingOptions {
  double seconds = 60;
  std::string label = "idle";
  std::string histograms;  // directory; empty: none written
  bool cyclictest = true;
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
    } else if (name == "--no-cyclictest") {
      options.cyclictest = false;
    } else if (name == "--hold-cpu-latency") {
      options.hold_cpu_latency = true;
    } else {
      return false;
    }
  }
  return options.seconds > 0;
}

// The tick thread's priority, read from inside the thread, so that cyclictest gets the same.
int tick_thread_priority() {
  sched_param parameters{};
  return sched_getparam(0, &parameters) == 0 ? parameters.sched_priority : 0;
}

struct TickRun {
  LatenessHistogram lateness;
  uint64_t longest_gap_ns = 0;
  uint64_t fired = 0;
  uint64_t dropped = 0;
  uint64_t due = 0;
  bool realtime = false;
  int priority = 0;
};

TickRun run_tick_source(double seconds) {
  const ProgramInfo* info = find_program(driven_program);
  DiscardPlatform platform;
  StartedProgram program(*info, platform, [&](uint8_t key) { platform.queue_key(key); });

  const auto expected = static_cast<std::size_t>(seconds / tick_period_seconds) + 64;
  std::vector<uint64_t> late_ns;
  late_ns.reserve(expected);
  uint64_t previous_start = 0;
  TickRun result;
  TickSource* running_source = nullptr;
  TickSource source([&](uint64_t index) {
    const uint64_t now = monotonic_now_ns();
    const uint64_t deadline = running_source->start_ns() + tick_offset_ns(index);
    if (late_ns.size() < late_ns.capacity()) late_ns.push_back(now > deadline ? now - deadline : 0);
    if (previous_start != 0 && now - previous_start > result.longest_gap_ns) {
      result.longest_gap_ns = now - previous_start;
    }
    previous_start = now;
    if (index == 1) result.priority = tick_thread_priority();
    program.tick();
  });
  running_source = &source;
  source.start();
  sleep_until_monotonic(source.start_ns() + static_cast<uint64_t>(seconds * 1e9));
  const uint64_t stopped = monotonic_now_ns();
  source.stop();

  const TickStats stats = source.stats();
  result.fired = stats.fired;
  result.dropped = stats.dropped;
  result.realtime = stats.realtime;
  result.due = last_tick_at_or_before(stopped - source.start_ns());
  for (uint64_t late : late_ns) result.lateness.add(late / 1000);
  return result;
}

struct CyclictestRun {
  LatenessHistogram lateness;
  uint64_t overflows = 0;
  bool ran = false;
};

// cyclictest -h prints one "latency count" line per microsecond bucket, then "#" summary lines.
CyclictestRun run_cyclictest(double seconds, int priority) {
  const auto loops = static_cast<uint64_t>(seconds / tick_period_seconds);
  const auto interval_us = static_cast<uint64_t>(tick_period_us + 0.5);
  std::string command = "cyclictest -q -t 1 -i " + std::to_string(interval_us) + " -l " +
                        std::to_string(loops) + " -h " + std::to_string(cyclictest_histogram_us);
  if (priority > 0) command += " -p " + std::to_string(priority);
  command += " 2>/dev/null";
  CyclictestRun result;
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) return result;
  char line[256];
  while (std::fgets(line, sizeof line, output) != nullptr) {
    unsigned long long bucket = 0;
    unsigned long long count = 0;
    if (std::sscanf(line, "%llu %llu", &bucket, &count) == 2) {
      if (count > 0) result.lateness.add(bucket, count);
    } else if (std::sscanf(line, "# Histogram Overflows: %llu", &count) == 1) {
      result.overflows = count;
    }
  }
  result.ran = pclose(output) == 0 && result.lateness.samples() > 0;
  return result;
}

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

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb::bench;
  TickTimingOptions options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: sb-bench-tick-timing [--seconds N] [--label NAME] [--histograms DIR] "
                 "[--no-cyclictest] [--hold-cpu-latency]\n");
    return 2;
  }
  TickRun ticks;
  bool latency_held = false;
  {
    sb::CpuLatencyHold hold;
    if (options.hold_cpu_latency) {
      if (const sb::Outcome<> held = hold.hold(); !held.ok()) {
        std::fprintf(stderr, "sb-bench-tick-timing: %s\n", held.failure().c_str());
      }
    }
    latency_held = hold.held();
    ticks = run_tick_source(options.seconds);
  }
  const std::string& label = options.label;
  print_figure("tick_cpu_latency_held." + label, latency_held ? 1 : 0,
               "(1: /dev/cpu_dma_latency held at 0)");
  print_figure("tick_realtime." + label, ticks.realtime ? 1 : 0, "(1: SCHED_FIFO)");
  print_figure("tick_priority." + label, ticks.priority, "(SCHED_FIFO priority, 0: normal policy)");
  print_lateness("tick", label, ticks.lateness);
  print_figure("tick_longest_gap." + label, static_cast<double>(ticks.longest_gap_ns) / 1e6, "ms");
  print_figure("tick_fired." + label, static_cast<double>(ticks.fired), "ticks");
  print_figure("tick_due." + label, static_cast<double>(ticks.due), "ticks");
  print_figure("tick_dropped." + label, static_cast<double>(ticks.dropped), "ticks");
  print_figure("tick_drift." + label,
               static_cast<double>(ticks.fired) - static_cast<double>(ticks.due), "ticks");
  write_histogram(options, "ticks", ticks.lateness);
  if (!options.cyclictest) return 0;

  const CyclictestRun cyclictest = run_cyclictest(options.seconds, ticks.priority);
  if (!cyclictest.ran) {
    std::fprintf(stderr, "sb-bench-tick-timing: cyclictest (rt-tests) did not run\n");
    return 1;
  }
  print_lateness("cyclictest", label, cyclictest.lateness);
  print_figure("cyclictest_overflows." + label, static_cast<double>(cyclictest.overflows),
               "samples over 20 ms");
  const uint64_t reference_p99 = cyclictest.lateness.percentile(0.99);
  print_figure("tick_p99_to_cyclictest." + label,
               static_cast<double>(ticks.lateness.percentile(0.99)) /
                   static_cast<double>(reference_p99 == 0 ? 1 : reference_p99),
               "x");
  write_histogram(options, "cyclictest", cyclictest.lateness);
  return 0;
}
