// Match clock accuracy: a console program on the Linux platform with the virtual board (its tick
// thread, its local wall clock, its tick lock), the clock started by the operator's space bar and
// left running; after every tick the match clock's elapsed time is set against CLOCK_MONOTONIC
// since the tick the clock started from.
//
//   sb-bench-match-clock --program NAME [--seconds N]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "figures.h"
#include "host/linux_platform.h"
#include "program_board.h"
#include "programs/catalogue.h"
#include "runtime/program_frame.h"
#include "terminal/key_queue.h"

namespace sb::bench {
namespace {

const RecordField* field_named(const RecordView& record, std::string_view name) {
  for (const RecordField& field : record.fields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

// Elapsed match time in hundredths: up from 0:00 (plus the accumulator) for a count-up clock,
// down from the start value for a countdown clock.
class ClockReader {
 public:
  explicit ClockReader(const RecordView& record)
      : record_(record),
        minutes_(field_named(record, "minutes")),
        seconds_(field_named(record, "seconds")),
        hundredths_(field_named(record, "hundredths")),
        running_(field_named(record, "running")),
        counts_down_(field_named(record, "attack_seconds") != nullptr) {}

  bool usable() const { return minutes_ && seconds_ && hundredths_ && running_; }
  bool running() const { return read_field(record_.record, *running_) != 0; }
  int64_t elapsed_hundredths() const {
    const int64_t reading = read_field(record_.record, *minutes_) * 6000 +
                            read_field(record_.record, *seconds_) * 100 +
                            read_field(record_.record, *hundredths_);
    return counts_down_ ? -reading : reading;
  }

 private:
  RecordView record_;
  const RecordField* minutes_;
  const RecordField* seconds_;
  const RecordField* hundredths_;
  const RecordField* running_;
  bool counts_down_;
};

struct Account {
  bool started = false;
  int64_t anchor_hundredths = 0;
  uint64_t anchor_ns = 0;
  double last_error_ms = 0;
  double max_abs_error_ms = 0;
  double ran_seconds = 0;
};

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb;
  using namespace sb::bench;
  std::string program_name;
  double seconds = 60;
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    if (name == "--program") program_name = argv[arg + 1];
    if (name == "--seconds") seconds = std::atof(argv[arg + 1]);
  }
  const ProgramInfo* info = find_program(program_name.c_str());
  if (info == nullptr || seconds <= 0) {
    std::fprintf(stderr, "usage: sb-bench-match-clock --program NAME [--seconds N]\n");
    return 2;
  }

  KeyQueue keys;
  LinuxPlatform platform(nullptr, board_config(*info), nullptr, keys);
  ProgramStore store;
  Program& program = info->bind(store, platform);
  const ClockReader clock(program.match_record());
  if (!clock.usable()) {
    std::fprintf(stderr, "%s has no match clock\n", info->name);
    return 2;
  }
  Account account;
  std::mutex account_mutex;
  // Runs under the tick lock right after each tick: the record is whole here.
  platform.set_after_tick([&] {
    const uint64_t now = monotonic_now_ns();
    std::lock_guard<std::mutex> guard(account_mutex);
    if (!clock.running()) {
      // The first running tick counts the time since this one.
      if (!account.started) {
        account.anchor_hundredths = clock.elapsed_hundredths();
        account.anchor_ns = now;
      }
      return;
    }
    account.started = true;
    const double match_ms =
        static_cast<double>(clock.elapsed_hundredths() - account.anchor_hundredths) * 10.0;
    const double real_ms = static_cast<double>(now - account.anchor_ns) / 1e6;
    account.last_error_ms = match_ms - real_ms;
    account.max_abs_error_ms = std::max(account.max_abs_error_ms, std::fabs(account.last_error_ms));
    account.ran_seconds = real_ms / 1000.0;
  });
  platform.start_tick();

  std::thread operator_keys([&] {
    const auto press = [&](uint8_t key) { keys.push(std::span<const uint8_t>(&key, 1)); };
    press('a');  // the first key is only tested for "x"
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    press(' ');
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    press('x');
  });
  run_program(platform, program);
  operator_keys.join();
  platform.stop_tick();

  const std::string name = info->name;
  print_figure("match_clock_ran." + name, account.ran_seconds, "s");
  print_figure("match_clock_error." + name, account.last_error_ms, "ms (match clock - monotonic)");
  print_figure("match_clock_error_max." + name, account.max_abs_error_ms, "ms");
  return account.started ? 0 : 1;
}
