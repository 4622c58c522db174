// Tick timing with --resume on a slow disk: a console program runs in a pseudo-terminal with the
// stand-in parallel port, which logs every port write with its time, and the slow-disk shim on
// a folder of its own; once without --resume and once with --resume FILE in that folder, the
// match clock running for the same time in each. Each tick's start is read from the port log
// (the first write of its frame) and set against the tick period: lateness median, p99 and
// max, the longest gap between two ticks, the ticks seen against the ticks due, and the saves
// made (renames of the file into place, counted by the shim). The shim is loaded in both runs,
// so that the only difference between them is the option. With --clock stopped the match clock
// is left standing: nothing in the match changes, and the saves show what a standing match
// costs the disk.
//
//   sb-bench-resume-slow-disk --binary PATH [--seconds N] [--delay-ms D] [--clock running|stopped]
//
// Exits 1 when a run shows no ticks, the run with --resume made no save, or, with a delay
// longer than two tick periods, a gap between two ticks with --resume reached the delay: a
// disk call made on the tick.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console_session.h"
#include "figures.h"
#include "port_log_ticks.h"
#include "tick/tick_source.h"
#include "tick_period.h"

namespace sb::bench {
namespace {

constexpr const char* fake_port_path = "/dev/sb-fake-parport";
constexpr uint64_t quiet_between_frames_ns = 10'000'000;  // a frame's writes take about 1 ms

struct SlowDiskOptions {
  std::string binary;
  double seconds = 20;
  long delay_ms = 200;
  bool clock_running = true;
};

bool parse(int argc, char** argv, SlowDiskOptions& options) {
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    if (name == "--binary") {
      options.binary = argv[arg + 1];
    } else if (name == "--seconds") {
      options.seconds = std::atof(argv[arg + 1]);
    } else if (name == "--delay-ms") {
      options.delay_ms = std::atol(argv[arg + 1]);
    } else if (name == "--clock" && std::string_view(argv[arg + 1]) == "running") {
      options.clock_running = true;
    } else if (name == "--clock" && std::string_view(argv[arg + 1]) == "stopped") {
      options.clock_running = false;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.binary.empty() && options.seconds > 0 && options.delay_ms >= 0;
}

void wait_seconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

struct RunResult {
  TickTiming timing;
  uint64_t saves = 0;         // in the measured time
  uint64_t slowed_calls = 0;  // in the measured time
};

// Renames counted by the shim's log within [from_ns, to_ns), and all its delayed calls there.
void count_disk_calls(const std::filesystem::path& log_path, uint64_t from_ns, uint64_t to_ns,
                      RunResult& result) {
  std::ifstream log(log_path);
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    uint64_t ns = 0;
    std::string operation;
    if (!(fields >> ns >> operation) || ns < from_ns || ns >= to_ns) continue;
    ++result.slowed_calls;
    if (operation == "rename") ++result.saves;
  }
}

RunResult run_once(const SlowDiskOptions& options, const std::filesystem::path& folder,
                   bool resume) {
  const std::filesystem::path disk = folder / "disk";
  std::filesystem::create_directories(disk);
  const std::string port_log = (folder / "port.log").string();
  const std::filesystem::path disk_log = folder / "disk.log";
  // The child started below inherits these; this process itself is not affected by them.
  setenv("LD_PRELOAD", SB_FAKE_PARPORT_LIBRARY ":" SB_SLOW_DISK_LIBRARY, 1);
  setenv("SB_FAKE_PARPORT", fake_port_path, 1);
  setenv("SB_FAKE_PARPORT_LOG", port_log.c_str(), 1);
  setenv("SB_SLOW_DISK_DIR", disk.c_str(), 1);
  setenv("SB_SLOW_DISK_MS", std::to_string(options.delay_ms).c_str(), 1);
  setenv("SB_SLOW_DISK_LOG", disk_log.c_str(), 1);
  std::vector<std::string> args{"--speaker", "none", "--port",
                                std::string("ppdev:") + fake_port_path};
  if (resume) {
    args.push_back("--resume");
    args.push_back((disk / "court.match").string());
  }
  RunResult result;
  {
    ConsoleSession session(options.binary, args, 25, 80);
    for (const char* name : {"LD_PRELOAD", "SB_FAKE_PARPORT", "SB_FAKE_PARPORT_LOG",
                             "SB_SLOW_DISK_DIR", "SB_SLOW_DISK_MS", "SB_SLOW_DISK_LOG"})
      unsetenv(name);
    if (!session.started()) return result;
    wait_seconds(1.5);  // the first draw
    session.type("a");  // the first key is only tested for "x"
    wait_seconds(0.3);
    if (options.clock_running) session.type(" ");  // the match clock starts
    wait_seconds(0.5);
    const uint64_t from = monotonic_now_ns();
    wait_seconds(options.seconds);
    const uint64_t to = monotonic_now_ns();
    session.finish();
    const double period_ns = tick_period_us * 1000.0;
    result.timing =
        tick_timing_of(tick_starts_from_port_log(port_log, from, to, quiet_between_frames_ns,
                                                 static_cast<uint64_t>(period_ns / 2)),
                       period_ns);
    count_disk_calls(disk_log, from, to, result);
  }
  return result;
}

void print_run(const std::string& label, const RunResult& run, double seconds) {
  const std::string prefix = "resume_slow_disk." + label + ".";
  const TickTiming& timing = run.timing;
  print_figure(prefix + "ticks_seen", static_cast<double>(timing.ticks_seen), "ticks");
  print_figure(prefix + "ticks_due", static_cast<double>(timing.ticks_due), "ticks");
  print_figure(prefix + "lateness_median", static_cast<double>(timing.lateness_us.percentile(0.5)),
               "us");
  print_figure(prefix + "lateness_p99", static_cast<double>(timing.lateness_us.percentile(0.99)),
               "us");
  print_figure(prefix + "lateness_max", static_cast<double>(timing.lateness_us.max()), "us");
  print_figure(prefix + "longest_gap", static_cast<double>(timing.longest_gap_ns) / 1e6, "ms");
  print_figure(prefix + "saves", static_cast<double>(run.saves), "saves");
  print_figure(prefix + "saves_per_second", static_cast<double>(run.saves) / seconds, "saves/s");
  print_figure(prefix + "slowed_disk_calls", static_cast<double>(run.slowed_calls), "calls");
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb::bench;
  SlowDiskOptions options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: sb-bench-resume-slow-disk --binary PATH [--seconds N] [--delay-ms D] "
                 "[--clock running|stopped]\n");
    return 2;
  }
  char folder_template[] = "/tmp/sb-resume-slow-disk-XXXXXX";
  if (mkdtemp(folder_template) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path work = folder_template;
  print_figure("resume_slow_disk.delay_per_call", static_cast<double>(options.delay_ms), "ms");
  print_figure("resume_slow_disk.clock_running", options.clock_running ? 1 : 0, "flag");
  const RunResult plain = run_once(options, work / "plain", false);
  print_run("plain", plain, options.seconds);
  const RunResult resumed = run_once(options, work / "resume", true);
  print_run("resume", resumed, options.seconds);
  std::filesystem::remove_all(work);

  if (plain.timing.ticks_seen == 0 || resumed.timing.ticks_seen == 0) {
    std::fprintf(stderr, "sb-bench-resume-slow-disk: no ticks in the port log\n");
    return 1;
  }
  if (options.clock_running && resumed.saves == 0) {
    std::fprintf(stderr, "sb-bench-resume-slow-disk: no save reached the slow disk\n");
    return 1;
  }
  const double delay_ns = static_cast<double>(options.delay_ms) * 1e6;
  if (delay_ns > 2 * sb::tick_period_us * 1000.0 &&
      static_cast<double>(resumed.timing.longest_gap_ns) >= delay_ns) {
    std::fprintf(stderr, "sb-bench-resume-slow-disk: a tick waited for the disk\n");
    return 1;
  }
  return 0;
}
