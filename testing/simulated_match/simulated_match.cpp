// A whole match of a console program on the simulated platform, its events written to a match
// log as the host's --log writes them: a seeded operator scores, calls fouls, stops and starts
// the clock, and moves to the next period when the clock has stopped at the period's end.
// The log is then what scoreboard-report reads.
//
//   sb-feed-simulated-match --log FILE [--program NAME] [--seed N]

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "log/match_log.h"
#include "log/match_watcher.h"
#include "program_board.h"
#include "programs/catalogue.h"
#include "sim_platform.h"
#include "started_program.h"
#include "support/host_snapshot.h"
#include "tick_period.h"

namespace {

struct SimulatedMatchOptions {
  std::string log;
  std::string program = "countup-console";
  unsigned seed = 15;
};

bool parse(int argc, char** argv, SimulatedMatchOptions& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--log") == 0) {
      options.log = argv[i + 1];
    } else if (std::strcmp(argv[i], "--program") == 0) {
      options.program = argv[i + 1];
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      options.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.log.empty();
}

// A key with no character: 0, then its scan code.
std::vector<uint8_t> function_key(int number) { return {0, static_cast<uint8_t>(0x3A + number)}; }

}  // namespace

int main(int argc, char** argv) {
  SimulatedMatchOptions options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: sb-feed-simulated-match --log FILE [--program NAME] [--seed N]\n");
    return 2;
  }
  const sb::ProgramInfo* info = sb::find_program(options.program.c_str());
  if (info == nullptr) {
    std::fprintf(stderr, "sb-feed-simulated-match: no program %s\n", options.program.c_str());
    return 2;
  }
  sb::SimPlatform platform(sb::board_config(*info), false);
  sb::bench::StartedProgram program(*info, platform, [&](uint8_t key) {
    platform.queue_keys(std::span<const uint8_t>(&key, 1));
  });
  // One command of the operator, between two ticks.
  const auto press = [&](std::vector<uint8_t> keys) {
    platform.queue_keys(keys);
    program.dispatch_key();
  };
  const sb::RecordView record = program.match_record();
  const sb::MatchFields fields = sb::match_fields_of(record.fields);
  if (!fields.keeps_match() || fields.running < 0) {
    std::fprintf(stderr, "sb-feed-simulated-match: %s keeps no match\n", info->name);
    return 2;
  }

  std::string error;
  auto log = sb::MatchLog::open(
      options.log, [](const std::string&) {}, error);
  if (!log) {
    std::fprintf(stderr, "sb-feed-simulated-match: %s\n", error.c_str());
    return 1;
  }
  // The simulated wall clock of the events: the match begins at a fixed moment.
  const auto kickoff = std::chrono::system_clock::time_point(std::chrono::seconds(1797768000));
  uint64_t tick = 0;
  const auto wall = [&] {
    return kickoff + std::chrono::milliseconds(static_cast<int64_t>(
                         static_cast<double>(tick) * sb::tick_period_seconds * 1000.0));
  };
  sb::MatchWatcher watcher({info->name, record.fields}, {log.get()}, nullptr, wall);

  std::mt19937 random(options.seed);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  // Per tick: a score every 100 s or so for each team, a foul every 7 minutes, a stop and a
  // start again every 4 minutes of play.
  const double point_chance = 1.0 / (100 * 18.2);
  const double foul_chance = 1.0 / (420 * 18.2);
  const double stop_chance = 1.0 / (240 * 18.2);
  int periods_begun = 1;
  constexpr int periods = 2;
  uint64_t stopped_since = 0;
  bool ended = false;
  while (!ended) {
    ++tick;
    platform.advance_wall_clock(sb::hundredths_before_tick(tick - 1));
    program.tick();
    sb::TickSnapshot snapshot = sb::make_snapshot(platform.board(), record);
    snapshot.version = tick;
    watcher.observe(snapshot);

    const bool running = sb::field_value(snapshot, fields.running) != 0;
    if (running) {
      stopped_since = tick;
      // The home side is a little stronger, so that the plot shows a lead.
      if (chance(random) < point_chance * 1.15) press(function_key(chance(random) < 0.3 ? 2 : 1));
      if (chance(random) < point_chance) press(function_key(chance(random) < 0.3 ? 6 : 5));
      if (chance(random) < foul_chance) press(function_key(4));
      if (chance(random) < foul_chance) press(function_key(8));
      if (chance(random) < stop_chance) press({' '});
    } else if (tick - stopped_since > 18 * 20) {
      // Stopped for 20 s: at the period's end the next period, else the clock on again.
      const int32_t minutes = sb::field_value(snapshot, fields.minutes);
      const bool period_over = fields.clock_counts_down
                                   ? minutes == 0 && sb::field_value(snapshot, fields.seconds) == 0
                                   : minutes == sb::field_value(snapshot, fields.limit_minutes);
      if (period_over && periods_begun == periods) {
        ended = true;
      } else {
        if (period_over) {
          press({'f'});
          ++periods_begun;
        }
        press({' '});
      }
      stopped_since = tick;
    }
  }
  sb::TickSnapshot last = sb::make_snapshot(platform.board(), record);
  last.version = ++tick;
  last.ended = true;
  watcher.observe(last);
  watcher.post(sb::MatchEvent{"end", {}}.with("how", "quit"));
  const sb::LogReport report = log->finish(std::chrono::seconds(10));
  std::printf("sb-feed-simulated-match: %s, %llu ticks, %llu events in %s\n", info->name,
              static_cast<unsigned long long>(tick),
              static_cast<unsigned long long>(report.written), options.log.c_str());
  return report.unwritten == 0 ? 0 : 1;
}
