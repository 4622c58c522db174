// --record and --undo in process: each program runs on the Linux platform with its real tick
// thread (ticking every 2 ms, so that many ticks fall inside every beep and entry), a port whose
// status reads come from a model of the board with its keypad or push buttons, and keys typed
// from another thread, Ctrl-Z among them. The recording it leaves, replayed by the simulator,
// must give the port writes the run made, byte for byte. The ThreadSanitizer build runs it too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/virtual_board.h"
#include "host/linux_platform.h"
#include "program_board.h"
#include "programs/catalogue.h"
#include "record/record_and_undo.h"
#include "record/record_options.h"
#include "runtime/program_frame.h"
#include "support/host_notices.h"
#include "terminal/key_queue.h"
#include "test_names.h"
#include "text_streams.h"

namespace sb {
namespace {

// A port that logs its writes and answers the status reads as a board would, its keypad or
// buttons set from the test's thread.
class BoardPort final : public PortBackend {
 public:
  explicit BoardPort(VirtualBoardConfig config) : board_(config) {}
  void write_data(uint8_t value) override {
    const std::lock_guard<std::mutex> guard(mutex_);
    writes_.push_back("D " + hex(value));
    board_.write_data_port(value);
  }
  void write_control(uint8_t value) override {
    const std::lock_guard<std::mutex> guard(mutex_);
    writes_.push_back("C " + hex(value));
  }
  uint8_t read_status() override {
    const std::lock_guard<std::mutex> guard(mutex_);
    return board_.read_status_port();
  }
  void write_exit_values_at_crash(const PortExitWrites&) noexcept override {}

  void set_keypad(uint8_t keys) {
    const std::lock_guard<std::mutex> guard(mutex_);
    board_.set_keypad(keys);
  }
  void set_buttons(uint8_t value) {
    const std::lock_guard<std::mutex> guard(mutex_);
    board_.set_buttons(value);
  }
  std::vector<std::string> writes() {
    const std::lock_guard<std::mutex> guard(mutex_);
    return writes_;
  }

 private:
  static std::string hex(uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
  }

  std::mutex mutex_;
  VirtualBoard board_;
  std::vector<std::string> writes_;
};

constexpr TickPeriod replay_tick_period{1, 500};

std::vector<std::string> port_lines(const std::string& trace) {
  std::vector<std::string> lines;
  std::istringstream text(trace);
  for (std::string line; std::getline(text, line);) {
    if (line.size() == 4 && (line[0] == 'D' || line[0] == 'C') && line[1] == ' ') {
      lines.push_back(line);
    }
  }
  return lines;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class RecordedRun : public testing::TestWithParam<const char*> {};

TEST_P(RecordedRun, ReplaysToThePortWritesOfTheRun) {
  const ProgramInfo& info = *find_program(GetParam());
  const std::string path = testing::TempDir() + "record_replay_" + info.name + ".rec";
  ::unlink(path.c_str());
  const VirtualBoardConfig board = board_config(info);
  auto owned_port = std::make_unique<BoardPort>(board);
  BoardPort& port = *owned_port;
  KeyQueue keys;
  LinuxPlatform platform(std::move(owned_port), board, nullptr, keys, replay_tick_period);
  RecordOptions options;
  options.file = path;
  options.undo = true;
  HostNotices notices;
  RecordAndUndo recording(platform, options);
  ProgramStore store;
  Program& program = info.bind(store, recording.program_platform());
  ASSERT_TRUE(recording.start({info.name, program.match_record(), false}, notices, nullptr).ok());
  platform.start_tick();
  std::thread main_context([&] { run_program(recording.program_platform(), program); });

  const auto type = [&](std::initializer_list<uint8_t> bytes, int pause_ms = 30) {
    keys.push(std::vector<uint8_t>(bytes));
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  };
  type({'a'});
  type({0, 0x3B});             // F1
  type({' '}, 150);            // the clock starts, with its beep
  type({0, 0x3F, 0, 0x3C});    // F5, F2
  type({0x1A}, 60);            // Ctrl-Z takes F2 back
  type({'p', '1', '2'}, 400);  // an entry, its three beeps
  type({'f'}, 200);            // the period, after its beep
  type({0x1A, 0x1A}, 100);     // the period, then the entry, taken back
  if (info.board.inputs == BoardInputs::keypad) {
    port.set_keypad(0x7F);  // home +1 from the board
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port.set_keypad(0xFF);
  } else if (info.board.inputs == BoardInputs::push_buttons) {
    port.set_buttons(4);  // the horn, held
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port.set_buttons(0);
  }
  type({' '}, 150);
  type({'x'});
  main_context.join();
  platform.stop_tick();
  recording.stop(notices);

  const std::string script = read_all(path);
  const SimulationResult replay = simulate(info.name, script);
  EXPECT_EQ(replay.status, simulation_ok);
  EXPECT_EQ(replay.errors, "");
  const std::vector<std::string> real = port.writes();
  const std::vector<std::string> replayed = port_lines(replay.trace);
  EXPECT_GT(real.size(), 1000u) << "the program ticked";
  EXPECT_TRUE(real == replayed) << real.size() << " writes made, " << replayed.size()
                                << " replayed";
  if (program.console() != nullptr) {
    EXPECT_NE(replay.trace.find("\nundo "), std::string::npos) << "the undo is replayed";
    EXPECT_NE(script.find(" after "), std::string::npos) << "ticks came inside the beeps";
  }
  const std::vector<std::string> report = notices.exit_report();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].rfind("the match is recorded in " + path, 0), 0u) << report[0];
  if (!HasFailure()) ::unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Programs, RecordedRun,
                         testing::Values("countdown-console", "countup-console",
                                         "countup-horn-console", "countup-11-console", "lamp-test"),
                         test::ByItsName());

}  // namespace
}  // namespace sb
