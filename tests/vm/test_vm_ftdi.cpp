// The FTDI link on a real kernel: every program runs in the virtual PC with --port ftdi:, through
// libftdi1 and libusb in the guest and the guest kernel's USB stack, to an emulated FT232R
// (sb-ft232r-emulator) plugged into the kernel's USB/IP host controller on the guest's own
// loopback. The emulator keeps every state of its pins as the data-register byte it stands for;
// those states must equal write for write the simulator's replay of the program's recording, and
// the board's frames must equal. The board model on the emulated pins answers the status reads,
// so a pressed push button and a keypad key reach the program here, through the chip's inputs.
// The kernel's ftdi_sio driver lets go of the adapter while a program runs and has it back
// after. One run pulls the adapter out in the middle of a transfer and plugs it in again: the
// frame is dropped whole, the link comes back by itself at the start of a frame, and the
// program's exit report counts the frames dropped. The emulator is pulled out a number of
// states after it is told to, wherever that falls, in a transfer or between two.
//
// QEMU's own usb-serial device is no stand-in: it passes for an FT232B, and libftdi's requests
// for either bit-bang mode and for the pins fail on it ("unable to configure bitbang mode"); it
// has no pins to record either.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "board/virtual_board.h"
#include "board_frames.h"
#include "guest_jobs.h"
#include "port_trace.h"
#include "tool_runner.h"
#include "virtual_pc.h"

namespace sb::vm {
namespace {

struct FtdiCase {
  const char* name;
  const char* program;
  uint8_t positions;
  bool keypad;
  bool pulled_out = false;  // the adapter is pulled out and plugged in again
};

void PrintTo(const FtdiCase& c, std::ostream* out) { *out << c.name; }

const FtdiCase cases[] = {
    {"countdown_console", "countdown-console", 12, false},
    {"countup_console", "countup-console", 12, true},
    {"countup_horn_console", "countup-horn-console", 12, true},
    {"countup_11_console", "countup-11-console", 11, false},
    {"lamp_test", "lamp-test", 11, false},
    {"countup_console_pulled_out", "countup-console", 12, true, true},
};

const std::vector<std::string> console_keys{"a", "f1", "f5", "spc", "f2", "f3"};
const std::vector<std::string> lamp_test_keys{"a", "f1"};
constexpr int pull_out_after_states = 500;

struct RunResult {
  std::vector<std::vector<uint8_t>> sessions;  // the states, per time plugged in
  std::string recording;
  std::string errors;
  std::string before, during, after;  // what /dev/ttyUSB* held
  int status = -1;
};

// The emulator's file: "plug", then one state a line, "pulled" when it was pulled out.
std::vector<std::vector<uint8_t>> sessions_of(const std::string& text) {
  std::vector<std::vector<uint8_t>> sessions;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line == "plug") {
      sessions.emplace_back();
    } else if (line.size() == 2 && !sessions.empty()) {
      sessions.back().push_back(static_cast<uint8_t>(std::stoul(line, nullptr, 16)));
    }
  }
  return sessions;
}

std::string job_for(const std::vector<GuestRun>& runs, const std::string& folder) {
  std::string job = job_prelude(folder) + "ip link set lo up\n";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string files = folder + "/" + runs[i].name;
    job += std::string(SB_FT232R_EMULATOR) + " " + folder + " " + runs[i].name + " " +
           std::to_string(cases[i].positions) + (cases[i].keypad ? " keypad" : " buttons") +
           " &\nemulator=$!\n" +
           "for i in $(seq 100); do [ -e /dev/ttyUSB0 ] && break; sleep 0.1; done\n" +
           "ls /dev/ttyUSB* >" + files + ".before 2>&1\n" +
           // Once the host has seen the program tick: is ftdi_sio's port still there?
           "(while [ ! -e " + files + ".look ]; do sleep 0.1; done; ls /dev/ttyUSB* >" + files +
           ".during 2>&1) &\n" + job_run(runs[i], folder) +
           "for i in $(seq 100); do [ -e /dev/ttyUSB0 ] && break; sleep 0.1; done\n" + "ls " +
           "/dev/ttyUSB* >" + files + ".after 2>&1\n" + "kill $emulator; wait $emulator\n";
  }
  return job;
}

void tell_board(const std::string& folder, const std::string& name, const std::string& line) {
  write_file(folder + "/" + name + ".board",
             read_file(folder + "/" + name + ".board") + line + "\n");
}

class FtdiOnRealKernel : public ::testing::TestWithParam<FtdiCase> {
 protected:
  static void SetUpTestSuite() {
    const std::string folder = test_folder("ftdi");
    std::vector<GuestRun> runs;
    for (const FtdiCase& c : cases) {
      runs.push_back({c.name, c.program, "--port ftdi:SBEMU001 --speaker none"});
      write_file(folder + "/" + c.name + ".board", "");
    }
    VirtualPc pc({.folder = folder, .job = job_for(runs, folder)});
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const FtdiCase& c = cases[i];
      RunResult& result = results()[c.name];
      if (!wait_for_ticks(pc, runs[i], Seconds(90))) {
        std::cerr << c.name << " never ticked: " << read_file(folder + "/" + c.name + ".err")
                  << pc.serial() << "\n";
        break;
      }
      write_file(folder + "/" + c.name + ".look", "");
      const bool lamp_test = std::string(c.program) == "lamp-test";
      pc.send_keys(lamp_test ? lamp_test_keys : console_keys);
      if (c.pulled_out) {
        tell_board(folder, c.name, "pull-out-after " + std::to_string(pull_out_after_states));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        tell_board(folder, c.name, "plug-in");
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
      } else if (c.keypad) {
        tell_board(folder, c.name, "keypad 7F");  // home + 1, acted on when let go
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        tell_board(folder, c.name, "keypad FF");
      } else if (!lamp_test && c.positions == 12) {
        tell_board(folder, c.name, "buttons 4");  // the horn
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        tell_board(folder, c.name, "buttons 0");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      pc.send_keys({"x"});
      result.status = wait_for_exit(pc, runs[i], Seconds(60));
      const std::string files = folder + "/" + c.name;
      result.recording = read_file(files + ".rec");
    }
    if (!pc.wait_power_off(Seconds(60))) std::cerr << "the guest did not power off\n";
    for (const FtdiCase& c : cases) {
      RunResult& result = results()[c.name];
      const std::string files = folder + "/" + c.name;
      result.sessions = sessions_of(read_file(files + ".states"));
      result.before = read_file(files + ".before");
      result.during = read_file(files + ".during");
      result.after = read_file(files + ".after");
      result.errors = read_file(files + ".err");
    }
  }
  static std::map<std::string, RunResult>& results() {
    static std::map<std::string, RunResult> kept;
    return kept;
  }
};

std::vector<uint8_t> data_writes(const std::vector<PortAccess>& accesses) {
  std::vector<uint8_t> values;
  for (const PortAccess& access : only(accesses, 'D')) values.push_back(access.value);
  return values;
}

std::size_t first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                             std::size_t offset = 0) {
  std::size_t at = 0;
  while (at < a.size() && offset + at < b.size() && a[at] == b[offset + at]) ++at;
  return at;
}

constexpr uint8_t latch_bit = 0x02;

// Where the program's frames begin: the writes that lower the latch (begin_frame; in
// countup-console the latch falls nowhere else).
bool begins_frame(const std::vector<uint8_t>& writes, std::size_t at) {
  return at > 0 && at < writes.size() && (writes[at] & latch_bit) == 0 &&
         (writes[at - 1] & latch_bit) != 0;
}

TEST_P(FtdiOnRealKernel, TheChipsStatesEqualTheReplayOfTheRecording) {
  const FtdiCase& c = GetParam();
  const RunResult& result = results()[c.name];
  ASSERT_EQ(result.status, 0) << "the program's exit status in the guest: " << result.errors;
  const sb::testing::ToolRun replay =
      sb::testing::run_scoreboard_sim_script({}, c.program, result.recording);
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::vector<uint8_t> replayed = data_writes(simulated_accesses(replay.out));
  ASSERT_FALSE(result.sessions.empty()) << "the emulator was never plugged in";
  EXPECT_THAT(result.before, ::testing::HasSubstr("/dev/ttyUSB0")) << "ftdi_sio had the adapter";
  EXPECT_THAT(result.during, ::testing::HasSubstr("No such file")) << "ftdi_sio let it go";
  EXPECT_THAT(result.after, ::testing::HasSubstr("/dev/ttyUSB0")) << "and has it back";
  const std::vector<uint8_t>& first = result.sessions[0];
  if (!c.pulled_out) {
    ASSERT_EQ(result.sessions.size(), 1u);
    const std::size_t same = first_difference(first, replayed);
    std::cout << "vm ftdi: " << c.program << ": " << first.size() << " states received, "
              << replayed.size() << " writes replayed, "
              << (first == replayed ? "equal" : "DIFFERENT") << "; "
              << latched_frames(first, {c.positions, c.keypad}).size() << " frames\n";
    EXPECT_GT(first.size(), 1000u) << "the program drove the board for some ticks";
    EXPECT_EQ(first.size(), replayed.size());
    EXPECT_EQ(same, std::min(first.size(), replayed.size())) << "first difference at " << same;
    EXPECT_EQ(latched_frames(first, {c.positions, c.keypad}),
              latched_frames(replayed, {c.positions, c.keypad}));
  } else {
    ASSERT_EQ(result.sessions.size(), 2u) << "plugged in twice";
    const std::vector<uint8_t>& second = result.sessions[1];
    EXPECT_EQ(first_difference(first, replayed), first.size()) << "the first part as replayed";
    ASSERT_GE(replayed.size(), second.size());
    const std::size_t resumed = replayed.size() - second.size();
    EXPECT_EQ(first_difference(second, replayed, resumed), second.size())
        << "after the replug, the rest of the run as replayed";
    EXPECT_TRUE(begins_frame(replayed, resumed)) << "the link came back at a frame's start";
    // The frames lost: the one cut, and every one that began while the adapter was away.
    std::size_t lost = 0;
    for (std::size_t at = first.size(); at <= resumed; ++at) lost += begins_frame(replayed, at);
    if (!begins_frame(replayed, first.size())) ++lost;
    --lost;  // the frame that begins at the resumption was sent
    std::cout << "vm ftdi: " << c.program << " pulled out after " << first.size()
              << " states, back with " << second.size() << " more; " << lost
              << " frames lost; the program says: " << result.errors;
    EXPECT_THAT(result.errors, ::testing::HasSubstr(std::to_string(lost) +
                                                    " frames dropped while the adapter was away"));
    EXPECT_GT(latched_frames(second, {c.positions, c.keypad}).size(), 10u)
        << "the board showed frames again";
  }
  // The board's inputs came through the chip's input pins.
  if (c.keypad && !c.pulled_out) {
    EXPECT_NE(result.recording.find("\nstatus 0x7F 0x6F 0x6F 0x6F 0x6F 0x6F 0x6F 0x6F"),
              std::string::npos)
        << "the key on the keypad's first bit\n"
        << result.recording;
  } else if (std::string(c.program) == "countdown-console") {
    EXPECT_NE(result.recording.find("\nstatus 0x3F"), std::string::npos) << "button 4\n"
                                                                         << result.recording;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, FtdiOnRealKernel, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<FtdiCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace sb::vm
