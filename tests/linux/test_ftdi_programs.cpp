// Every program on the Linux platform through the FTDI back end, its real tick thread and a
// stand-in chip with a board on its pins: keys typed, the keypad or the push buttons pressed on
// the board, the run recorded. The states the chip received, decoded by the board's wiring,
// must equal write for write the simulator's replay of the recording, and the board's inputs
// must have reached the program through the chip's input pins.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_ftdi_chip.h"
#include "host/linux_platform.h"
#include "ports/ftdi_port.h"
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

constexpr TickPeriod fast_ticks{1, 500};

std::vector<uint8_t> replayed_data_writes(const std::string& trace) {
  std::vector<uint8_t> writes;
  std::istringstream text(trace);
  for (std::string line; std::getline(text, line);) {
    if (line.size() == 4 && line.starts_with("D ")) {
      writes.push_back(static_cast<uint8_t>(std::stoul(line.substr(2), nullptr, 16)));
    }
  }
  return writes;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

BoardWiring wiring_of(BoardInputs inputs) {
  if (inputs == BoardInputs::keypad) return BoardWiring::keypad;
  if (inputs == BoardInputs::push_buttons) return BoardWiring::push_buttons;
  return BoardWiring::outputs_only;
}

class FtdiProgram : public testing::TestWithParam<const char*> {};

TEST_P(FtdiProgram, TheChipGetsTheReplayedWritesAndTheBoardsInputsReachTheProgram) {
  const ProgramInfo& info = *find_program(GetParam());
  const std::string path = testing::TempDir() + "ftdi_program_" + info.name + ".rec";
  ::unlink(path.c_str());
  const VirtualBoardConfig board{info.board.positions, info.board.inputs == BoardInputs::keypad};
  FakeFtdiChip chip(board, info.board.inputs == BoardInputs::keypad);
  OpenedPort port =
      open_ftdi_port(parse_port_choice("ftdi:").value(), wiring_of(info.board.inputs), chip);
  ASSERT_TRUE(port.ok()) << port.failure();
  KeyQueue keys;
  LinuxPlatform platform(std::move(port.value()), board, nullptr, keys, fast_ticks);
  RecordOptions options;
  options.file = path;
  HostNotices notices;
  RecordAndUndo recording(platform, options);
  ProgramStore store;
  Program& program = info.bind(store, recording.program_platform());
  ASSERT_TRUE(recording.start({info.name, program.match_record(), false}, notices, nullptr).ok());
  platform.start_tick();
  std::thread main_context([&] { run_program(recording.program_platform(), program); });
  const auto type = [&](std::initializer_list<uint8_t> bytes, int pause_ms) {
    keys.push(std::vector<uint8_t>(bytes));
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  };
  type({'a'}, 20);
  type({0, 0x3B}, 30);  // F1
  type({' '}, 150);     // the clock starts, with its beep
  if (info.board.inputs == BoardInputs::keypad) {
    chip.set_keypad(0x7F);  // home +1 from the board, acted on when the key is let go
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    chip.set_keypad(0xFF);
  } else if (info.board.inputs == BoardInputs::push_buttons) {
    chip.set_buttons(4);  // the horn, held
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    chip.set_buttons(0);
  }
  type({' '}, 150);
  type({'x'}, 0);
  main_context.join();
  platform.close_port(nullptr);
  recording.stop(notices);

  const std::string script = read_all(path);
  const SimulationResult replay = simulate(info.name, script);
  EXPECT_EQ(replay.status, simulation_ok);
  const std::vector<uint8_t> replayed = replayed_data_writes(replay.trace);
  const auto sessions = chip.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_GT(sessions[0].size(), 1000u) << "the program ticked";
  EXPECT_TRUE(sessions[0] == replayed)
      << sessions[0].size() << " states received, " << replayed.size() << " writes replayed";
  // The reads the program made, as the recording keeps them: the press came through the chip.
  if (info.board.inputs == BoardInputs::keypad) {
    EXPECT_NE(script.find("\nstatus 0x7F 0x6F 0x6F 0x6F 0x6F 0x6F 0x6F 0x6F"), std::string::npos)
        << "the key on the keypad's first bit, the seven others up\n"
        << script;
  } else if (info.board.inputs == BoardInputs::push_buttons) {
    EXPECT_NE(script.find("\nstatus 0x3F"), std::string::npos) << "button 4\n" << script;
  }
  if (!HasFailure()) ::unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Programs, FtdiProgram,
                         testing::Values("countdown-console", "countup-console",
                                         "countup-horn-console", "countup-11-console", "lamp-test"),
                         test::ByItsName());

}  // namespace
}  // namespace sb
