// What --record costs and gives, on a whole half: two countup-console run side by side, each in a
// pseudo-terminal with the stand-in parallel port that logs every port write with its time, one
// with --record FILE and one without; the same keys go to both (the limit set to 20, the clock
// started, points and fouls now and then, the clock stopped and started again), for the given
// time. Then each tick's start is read from each port log over the same window and set against
// the tick period (lateness median, p99, max, the longest gap, ticks seen of ticks due), the
// recording's size is taken, and the recording is replayed with scoreboard-sim, whose data and
// control port writes must be the logged ones, byte for byte.
//
//   sb-bench-record --binary PATH --scoreboard-sim PATH [--seconds N]
//
// Exits 1 when a run shows no ticks or the replay's port writes differ from the real run's.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console_session.h"
#include "figures.h"
#include "port_log_ticks.h"
#include "port_logged_console.h"
#include "tick/tick_source.h"
#include "tick_period.h"

namespace sb::bench {
namespace {

constexpr uint64_t quiet_between_frames_ns = 10'000'000;  // a frame's writes take about 1 ms

struct RecordOptions {
  std::string binary;
  std::string simulator;
  double seconds = 1230;  // a 20-minute half and the horn after it
};

bool parse(int argc, char** argv, RecordOptions& options) {
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    if (name == "--binary") {
      options.binary = argv[arg + 1];
    } else if (name == "--scoreboard-sim") {
      options.simulator = argv[arg + 1];
    } else if (name == "--seconds") {
      options.seconds = std::atof(argv[arg + 1]);
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.binary.empty() && !options.simulator.empty() &&
         options.seconds > 0;
}

void wait_seconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The data and control port writes of a port log, one "D XX" or "C XX" line each.
std::vector<std::string> port_writes_of_log(const std::string& path) {
  std::vector<std::string> writes;
  std::ifstream log(path);
  for (std::string line; std::getline(log, line);) {
    std::istringstream fields(line);
    std::string ns, port, value;
    if (fields >> ns >> port >> value && (port == "D" || port == "C")) {
      writes.push_back(port + " " + value);
    }
  }
  return writes;
}

// The same writes from the replay's trace.
std::vector<std::string> port_writes_of_replay(const std::string& simulator,
                                               const std::string& program,
                                               const std::string& recording) {
  std::vector<std::string> writes;
  const std::string command = simulator + " " + program + " " + recording + " 2>/dev/null";
  std::FILE* trace = popen(command.c_str(), "r");
  if (trace == nullptr) return writes;
  char line[256];
  while (std::fgets(line, sizeof line, trace) != nullptr) {
    const std::string_view text = line;
    if (text.size() >= 4 && (text[0] == 'D' || text[0] == 'C') && text[1] == ' ') {
      writes.emplace_back(text.substr(0, 4));
    }
  }
  pclose(trace);
  return writes;
}

void type_both(ConsoleSession& first, ConsoleSession& second, std::string_view keys) {
  first.type(keys);
  second.type(keys);
}

void print_timing(const std::string& label, const TickTiming& timing) {
  const std::string prefix = "record." + label + ".";
  print_figure(prefix + "ticks_seen", static_cast<double>(timing.ticks_seen), "ticks");
  print_figure(prefix + "ticks_due", static_cast<double>(timing.ticks_due), "ticks");
  print_figure(prefix + "lateness_median", static_cast<double>(timing.lateness_us.percentile(0.5)),
               "us");
  print_figure(prefix + "lateness_p99", static_cast<double>(timing.lateness_us.percentile(0.99)),
               "us");
  print_figure(prefix + "lateness_max", static_cast<double>(timing.lateness_us.max()), "us");
  print_figure(prefix + "longest_gap", static_cast<double>(timing.longest_gap_ns) / 1e6, "ms");
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb::bench;
  RecordOptions options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: sb-bench-record --binary PATH --scoreboard-sim PATH [--seconds N]\n");
    return 2;
  }
  char folder_template[] = "/tmp/sb-bench-record-XXXXXX";
  if (mkdtemp(folder_template) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path work = folder_template;
  const std::string plain_log = (work / "plain.port.log").string();
  const std::string recorded_log = (work / "recorded.port.log").string();
  const std::string recording = (work / "half.rec").string();
  const std::string program = std::filesystem::path(options.binary).filename().string();

  uint64_t from = 0;
  uint64_t to = 0;
  {
    const std::unique_ptr<ConsoleSession> plain =
        start_port_logged_console(options.binary, {}, plain_log);
    const std::unique_ptr<ConsoleSession> recorded =
        start_port_logged_console(options.binary, {"--record", recording}, recorded_log);
    if (!plain->started() || !recorded->started()) return 1;
    wait_seconds(1.5);                  // the first draw
    type_both(*plain, *recorded, "a");  // the first key is only tested for "x"
    wait_seconds(0.3);
    type_both(*plain, *recorded, "h");  // the limit of 20 minutes
    wait_seconds(0.3);
    type_both(*plain, *recorded, " ");  // the half begins
    from = sb::monotonic_now_ns();
    const auto began = std::chrono::steady_clock::now();
    const auto at = [&](double seconds) { return began + std::chrono::duration<double>(seconds); };
    // Every 20 s a command: points and fouls for both sides; a stoppage after the first and
    // every 5 minutes.
    for (int step = 1; at(step * 20.0) < at(options.seconds); ++step) {
      std::this_thread::sleep_until(at(step * 20.0));
      static constexpr std::string_view keys[] = {"\x1bOP", "\x1b[15~", "\x1bOQ", "\x1bOS"};
      type_both(*plain, *recorded, keys[step % 4]);  // F1, F5, F2, F4, as xterm sends them
      if (step % 15 == 1) {
        wait_seconds(1);
        type_both(*plain, *recorded, " ");
        wait_seconds(2);
        type_both(*plain, *recorded, " ");
      }
    }
    std::this_thread::sleep_until(at(options.seconds));
    to = sb::monotonic_now_ns();
    plain->finish();
    recorded->finish();
  }
  const double period_ns = sb::tick_period_us * 1000.0;
  const auto timing_of = [&](const std::string& log) {
    return tick_timing_of(tick_starts_from_port_log(log, from, to, quiet_between_frames_ns,
                                                    static_cast<uint64_t>(period_ns / 2)),
                          period_ns);
  };
  const TickTiming plain_timing = timing_of(plain_log);
  const TickTiming recorded_timing = timing_of(recorded_log);
  print_figure("record.seconds", options.seconds, "s");
  print_timing("without", plain_timing);
  print_timing("with_record", recorded_timing);

  std::error_code unused;
  const auto bytes = std::filesystem::file_size(recording, unused);
  uint64_t lines = 0;
  uint64_t tick_lines = 0;
  {
    std::ifstream text(recording);
    for (std::string line; std::getline(text, line);) {
      ++lines;
      if (line.starts_with("tick")) ++tick_lines;
    }
  }
  print_figure("record.file_size", static_cast<double>(bytes), "bytes");
  print_figure("record.lines", static_cast<double>(lines), "lines");
  print_figure("record.ticks", static_cast<double>(tick_lines), "ticks");
  print_figure("record.bytes_per_tick",
               tick_lines > 0 ? static_cast<double>(bytes) / static_cast<double>(tick_lines) : 0,
               "bytes");

  const std::vector<std::string> real = port_writes_of_log(recorded_log);
  const std::vector<std::string> replayed =
      port_writes_of_replay(options.simulator, program, recording);
  const bool same = !real.empty() && real == replayed;
  print_figure("record.port_writes_real", static_cast<double>(real.size()), "writes");
  print_figure("record.port_writes_replayed", static_cast<double>(replayed.size()), "writes");
  print_figure("record.replay_identical", same ? 1 : 0, "flag");
  std::filesystem::remove_all(work);

  if (plain_timing.ticks_seen == 0 || recorded_timing.ticks_seen == 0) {
    std::fprintf(stderr, "sb-bench-record: no ticks in a port log\n");
    return 1;
  }
  if (!same) {
    std::fprintf(stderr, "sb-bench-record: the replay's port writes differ from the run's\n");
    return 1;
  }
  return 0;
}
