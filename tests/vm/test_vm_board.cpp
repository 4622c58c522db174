// The board path on a real kernel: every program runs in the virtual PC on tty1, on the
// emulated port at 0x378 through ppdev (and one through direct I/O), keys typed on its keyboard,
// with --record. QEMU logs every access of the guest to the port on the host; those of each
// program, decoded by the virtual board, must equal write for write, read for read and frame
// for frame the simulator's replay of the program's own recording.
//
// The emulated port has nothing behind it: its status register reads a constant (0xD8 on
// QEMU 7.2), so the push buttons read 10 (buttons 2 and 8 together, which no command takes) and
// the keypad's serial line 0 (no key ever goes from 1 to 0). The board's inputs are not pressed
// here; the tmux tests press them through the stand-in port.

#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "board/virtual_board.h"
#include "board_frames.h"
#include "guest_jobs.h"
#include "port_trace.h"
#include "test_names.h"
#include "tool_runner.h"
#include "virtual_pc.h"

namespace sb::vm {
namespace {

struct BoardCase {
  const char* program;
  const char* port;
  uint8_t positions;
  bool keypad;
};

void PrintTo(const BoardCase& c, std::ostream* out) { *out << c.program << " on " << c.port; }

std::string case_name(const BoardCase& c) {
  return sb::test::test_name(std::string(c.program) + "_" +
                             (std::string(c.port).starts_with("io") ? "io" : "ppdev"));
}

const BoardCase cases[] = {
    {"countdown-console", "ppdev:/dev/parport0", 12, false},
    {"countup-console", "ppdev:/dev/parport0", 12, true},
    {"countup-horn-console", "ppdev:/dev/parport0", 12, true},
    {"countup-11-console", "ppdev:/dev/parport0", 11, false},
    {"lamp-test", "ppdev:/dev/parport0", 11, false},
    {"countup-horn-console", "io:0x378", 12, true},
};

// Points, one taken back, both entry dialogs, fouls, the horn, the period, the limit, the horn
// switch, the arrows, the display mode, the clock started and stopped; then "x".
const std::vector<std::string> console_keys{
    "a",  "f1", "f5", "spc", "f2",  "ctrl-z", "p",     "1", "2", "m", "3",   "0", "f3",
    "f4", "f6", "f7", "f8",  "ret", "left",   "right", "f", "h", "k", "spc", "i", "x"};
const std::vector<std::string> lamp_test_keys{"a", "f1", "x"};

struct CaseResult {
  std::vector<PortAccess> traced;  // the program's part of its run
  std::string recording;
  int status = -1;
};

class BoardOnRealKernel : public ::testing::TestWithParam<BoardCase> {
 protected:
  static void SetUpTestSuite() {
    const std::string folder = test_folder("board");
    std::string job = job_prelude(folder);
    std::vector<GuestRun> runs;
    for (const BoardCase& c : cases) {
      runs.push_back(
          {case_name(c), c.program, std::string("--port ") + c.port + " --speaker none --undo"});
      job += job_run(runs.back(), folder);
    }
    VirtualPc pc({.folder = folder, .job = job, .trace_port = true});
    for (std::size_t i = 0; i < runs.size(); ++i) {
      CaseResult& result = results()[runs[i].name];
      if (!wait_for_ticks(pc, runs[i], Seconds(90))) {
        std::cerr << runs[i].name
                  << " never ticked: " << read_file(folder + "/" + runs[i].name + ".err")
                  << pc.serial() << "\n";
        break;
      }
      pc.send_keys(std::string(cases[i].program) == "lamp-test" ? lamp_test_keys : console_keys);
      result.status = wait_for_exit(pc, runs[i], Seconds(60));
      result.recording = read_file(folder + "/" + runs[i].name + ".rec");
    }
    if (!pc.wait_power_off(Seconds(60))) std::cerr << "the guest did not power off\n";
    const std::vector<std::vector<PortAccess>> traced =
        marked_runs(read_port_trace(folder + "/qemu.trace"));
    for (std::size_t i = 0; i < runs.size() && i < traced.size(); ++i) {
      results()[runs[i].name].traced = program_part(traced[i]);
    }
  }
  static std::map<std::string, CaseResult>& results() {
    static std::map<std::string, CaseResult> kept;
    return kept;
  }
};

// Through ppdev the control register is written as the driver keeps it: the program's low four
// bits (the port's output lines) with the driver's own bits above them, and 255 in two writes,
// the data lines turned round first (0x20) and then the lines (0x2F). The lines' states in turn
// are compared there; direct I/O writes each byte as the program gives it.
std::vector<PortAccess> control_lines(const std::vector<PortAccess>& writes, bool ppdev) {
  if (!ppdev) return writes;
  std::vector<PortAccess> states;
  for (const PortAccess& write : writes) {
    const PortAccess lines{'C', static_cast<uint8_t>(write.value & 0x0F)};
    if (states.empty() || !(states.back() == lines)) states.push_back(lines);
  }
  return states;
}

TEST_P(BoardOnRealKernel, PortWritesAndFramesEqualTheReplayOfTheRecording) {
  const BoardCase& c = GetParam();
  const CaseResult& result = results()[case_name(c)];
  ASSERT_EQ(result.status, 0) << "the program's exit status in the guest";
  const sb::testing::ToolRun replay =
      sb::testing::run_scoreboard_sim_script({}, c.program, result.recording);
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::vector<PortAccess> replayed = simulated_accesses(replay.out);
  const bool ppdev = std::string(c.port).starts_with("ppdev");

  const auto traced_data = only(result.traced, 'D');
  const auto replayed_data = only(replayed, 'D');
  std::size_t first_difference = 0;
  while (first_difference < traced_data.size() && first_difference < replayed_data.size() &&
         traced_data[first_difference] == replayed_data[first_difference]) {
    ++first_difference;
  }
  const auto frames = latched_frames(result.traced, {c.positions, c.keypad});
  std::cout << "vm board: " << c.program << " on " << c.port << ": " << traced_data.size()
            << " data writes traced, " << replayed_data.size() << " replayed, "
            << (traced_data == replayed_data ? "equal" : "DIFFERENT") << "; "
            << only(result.traced, 'C').size() << " control writes, "
            << only(result.traced, 'S').size() << " status reads; " << frames.size() << " frames\n";
  EXPECT_GT(traced_data.size(), 1000u) << "the program drove the board for some ticks";
  EXPECT_EQ(traced_data.size(), replayed_data.size());
  EXPECT_EQ(first_difference, std::min(traced_data.size(), replayed_data.size()))
      << "first difference at data write " << first_difference << ": traced "
      << (first_difference < traced_data.size() ? describe(traced_data[first_difference]) : "-")
      << ", replayed "
      << (first_difference < replayed_data.size() ? describe(replayed_data[first_difference])
                                                  : "-");
  EXPECT_EQ(control_lines(only(result.traced, 'C'), ppdev),
            control_lines(only(replayed, 'C'), ppdev));
  EXPECT_EQ(only(result.traced, 'S'), only(replayed, 'S'));
  EXPECT_EQ(frames, latched_frames(replayed, {c.positions, c.keypad}));
}

INSTANTIATE_TEST_SUITE_P(Programs, BoardOnRealKernel, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<BoardCase>& param_info) {
                           return case_name(param_info.param);
                         });

}  // namespace
}  // namespace sb::vm
