// Running cost: a console program in a terminal of its own with the virtual board and its match
// clock running, beside the floor (bench/floor.cpp) in a terminal of the same size, both over the
// same seconds: the CPU of the whole program and of each of its threads per tick, its memory and
// the bytes it writes to its terminal, each against the floor's; the bytes of one full repaint
// of the program's terminal; and what a bare wake-up on the tick's deadlines costs here.
//
//   sb-bench-running-cost --binary PATH --floor PATH [--seconds N] [--rows R] [--columns C]
//                         [--label NAME] [-- PROGRAM OPTIONS...]

#include <signal.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console_session.h"
#include "figures.h"
#include "process_probe.h"
#include "tick/tick_schedule.h"
#include "tick/tick_source.h"
#include "tick_period.h"

namespace sb::bench {
namespace {

struct Options {
  std::string binary;
  std::string floor;
  double seconds = 30;
  int rows = 25;
  int columns = 80;
  std::string label;
  std::vector<std::string> program_options{"--speaker", "none"};
};

bool parse(int argc, char** argv, Options& options) {
  int arg = 1;
  for (; arg < argc; ++arg) {
    const std::string_view name = argv[arg];
    if (name == "--") {
      ++arg;
      break;
    }
    if (arg + 1 >= argc) return false;
    const char* value = argv[++arg];
    if (name == "--binary") {
      options.binary = value;
    } else if (name == "--floor") {
      options.floor = value;
    } else if (name == "--seconds") {
      options.seconds = std::atof(value);
    } else if (name == "--rows") {
      options.rows = std::atoi(value);
    } else if (name == "--columns") {
      options.columns = std::atoi(value);
    } else if (name == "--label") {
      options.label = value;
    } else {
      return false;
    }
  }
  for (; arg < argc; ++arg) options.program_options.emplace_back(argv[arg]);
  if (options.label.empty()) {
    options.label = std::to_string(options.columns) + "x" + std::to_string(options.rows);
  }
  return !options.binary.empty() && !options.floor.empty() && options.seconds > 0 &&
         options.rows > 0 && options.columns > 0;
}

void wait_seconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double ratio(double value, double reference) { return value / (reference > 0 ? reference : 1); }

// A thread that only sleeps on the tick's absolute deadlines: what a bare wake-up costs on this
// machine, the part of every tick thread's time that no tick's work can save.
class BareWake {
 public:
  BareWake() : thread_([this] { run(); }) {}
  ~BareWake() {
    stopping_ = true;
    thread_.join();
  }
  // The thread's CPU per wake-up so far.
  double cpu_ns_per_wake() const {
    return wakes_ > 0 ? static_cast<double>(cpu_ns_.load()) / static_cast<double>(wakes_) : 0;
  }

 private:
  void run() {
    const uint64_t start = sb::monotonic_now_ns();
    const uint64_t cpu_start = thread_cpu_ns();
    for (uint64_t index = 1; !stopping_; ++index) {
      sb::sleep_until_monotonic(start + sb::tick_offset_ns(index));
      cpu_ns_ = thread_cpu_ns() - cpu_start;
      wakes_ = index;
    }
  }
  static uint64_t thread_cpu_ns() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(now.tv_nsec);
  }

  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> cpu_ns_{0};
  std::atomic<uint64_t> wakes_{0};
  std::thread thread_;
};

// One session's readings at the start and the end of the measured seconds.
struct Window {
  std::vector<ThreadUse> threads_before;
  std::vector<ThreadUse> threads_after;
  uint64_t bytes_before = 0;
  uint64_t bytes_after = 0;
  uint64_t resident_kib = 0;
  uint64_t proportional_kib = 0;

  void open(const ConsoleSession& session) {
    threads_before = thread_uses(session.pid());
    bytes_before = session.output_bytes();
  }
  void close(const ConsoleSession& session) {
    threads_after = thread_uses(session.pid());
    bytes_after = session.output_bytes();
    resident_kib = sb::bench::resident_kib(session.pid());
    proportional_kib = sb::bench::proportional_kib(session.pid());
  }
  double cpu_ns(std::string_view thread = {}) const {
    return cpu_seconds_between(threads_before, threads_after, thread) * 1e9;
  }
  double bytes() const { return static_cast<double>(bytes_after - bytes_before); }
};

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb::bench;
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: sb-bench-running-cost --binary PATH --floor PATH [--seconds N] [--rows R] "
                 "[--columns C] [--label NAME] [-- PROGRAM OPTIONS...]\n");
    return 2;
  }
  ConsoleSession floor(options.floor, {}, options.rows, options.columns);
  ConsoleSession program(options.binary, options.program_options, options.rows, options.columns);
  if (!floor.started() || !program.started()) return 1;
  wait_seconds(1.5);  // the first draw
  program.type("a");  // the first key is only tested for "x"

  // A stopped clock still rewrites the time of day; that rate is taken off the repaint.
  constexpr double window = 2.0;
  uint64_t start = program.output_bytes();
  wait_seconds(window);
  const double idle_rate = static_cast<double>(program.output_bytes() - start) / window;
  start = program.output_bytes();
  program.resize(options.rows, options.columns + 1);
  wait_seconds(window);
  const double repaint = static_cast<double>(program.output_bytes() - start) - idle_rate * window;
  program.resize(options.rows, options.columns);

  program.type(" ");  // the match clock runs
  wait_seconds(1.0);
  Window measured_program;
  Window measured_floor;
  measured_program.open(program);
  measured_floor.open(floor);
  double wake_ns = 0;
  {
    const BareWake bare_wake;
    wait_seconds(options.seconds);
    wake_ns = bare_wake.cpu_ns_per_wake();
  }
  measured_program.close(program);
  measured_floor.close(floor);
  program.finish();
  floor.end_by({}, SIGTERM);

  const std::string& label = options.label;
  const double ticks = options.seconds / sb::tick_period_seconds;
  const double core_ns = options.seconds * 1e9 / 100;  // one per cent of a core over the window
  const double program_cpu = measured_program.cpu_ns() / core_ns;
  const double floor_cpu = measured_floor.cpu_ns() / core_ns;
  print_figure("running_cpu." + label, program_cpu, "% of one core");
  print_figure("floor_cpu." + label, floor_cpu, "% of one core");
  print_figure("running_cpu_to_floor." + label, ratio(program_cpu, floor_cpu), "x");
  print_figure("running_cpu_per_tick." + label, measured_program.cpu_ns() / ticks / 1e3, "us");
  print_figure("floor_cpu_per_tick." + label, measured_floor.cpu_ns() / ticks / 1e3, "us");
  print_figure("bare_wake_cpu_per_tick." + label, wake_ns / 1e3, "us");
  std::set<std::string> threads;
  for (const ThreadUse& thread : measured_program.threads_after) threads.insert(thread.name);
  for (const std::string& thread : threads) {
    print_figure("running_thread_cpu_per_tick." + label + "." + thread,
                 measured_program.cpu_ns(thread) / ticks / 1e3, "us");
  }

  const auto program_rss = static_cast<double>(measured_program.resident_kib);
  const auto floor_rss = static_cast<double>(measured_floor.resident_kib);
  print_figure("running_rss." + label, program_rss, "KiB");
  print_figure("floor_rss." + label, floor_rss, "KiB");
  print_figure("running_pss." + label, static_cast<double>(measured_program.proportional_kib),
               "KiB");
  print_figure("floor_pss." + label, static_cast<double>(measured_floor.proportional_kib), "KiB");
  print_figure("running_rss_to_floor." + label, ratio(program_rss, floor_rss), "x");

  const double program_bytes = measured_program.bytes() / options.seconds;
  const double floor_bytes = measured_floor.bytes() / options.seconds;
  print_figure("terminal_bytes_per_second." + label, program_bytes, "bytes");
  print_figure("floor_terminal_bytes_per_second." + label, floor_bytes, "bytes");
  print_figure("terminal_bytes_to_floor." + label, ratio(program_bytes, floor_bytes), "x");
  print_figure("terminal_bytes_per_tick." + label, measured_program.bytes() / ticks, "bytes");
  print_figure("terminal_full_repaint." + label, repaint, "bytes");
  return 0;
}
