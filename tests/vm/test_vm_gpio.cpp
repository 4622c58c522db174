// The GPIO link on a real kernel: every program runs in the virtual PC with --port gpio:, through
// the kernel's GPIO character device (uAPI v2) to the kernel's own GPIO simulator, gpio-sim,
// which Debian's kernel lacks and build-gpio-sim builds from Debian's kernel source for it. The
// kernel's gpio_value trace event logs each line that every set-values and get-values call
// touches; the writes and reads so decoded must equal write for write and read for read the
// simulator's replay of the program's recording, and the board's frames must equal. A push
// button is pressed by pulling its line low through gpio-sim's sysfs; a keypad key cannot be:
// the keypad answers each clock pulse with its next bit, which a line held from outside cannot
// do (the FTDI test presses one through its emulated chip).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>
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

struct GpioCase {
  const char* name;
  const char* program;
  uint8_t positions;
  bool keypad;
};

void PrintTo(const GpioCase& c, std::ostream* out) { *out << c.name; }

const GpioCase cases[] = {
    {"countdown_console", "countdown-console", 12, false},
    {"countup_console", "countup-console", 12, true},
    {"countup_horn_console", "countup-horn-console", 12, true},
    {"countup_11_console", "countup-11-console", 11, false},
    {"lamp_test", "lamp-test", 11, false},
};

// The lines of a Raspberry Pi's header, as docs/wiring.md gives them: the outputs in the
// request's order (data, latch, clock, aux, load), then the inputs (select, paper end,
// acknowledge, busy) with the status bit each stands for.
constexpr unsigned output_lines[] = {17, 27, 22, 23, 24};
struct InputLine {
  unsigned offset;
  uint8_t status_bit;
  bool inverted;
};
constexpr InputLine input_lines[] = {{5, 4, false}, {6, 5, false}, {13, 6, false}, {19, 7, true}};
constexpr unsigned acknowledge_line = 13;

const std::vector<std::string> console_keys{"a", "f1", "f5", "spc", "f2", "f3"};
const std::vector<std::string> lamp_test_keys{"a", "f1"};

struct RunResult {
  std::vector<PortAccess> accesses;  // decoded from the trace
  std::string recording;
  int status = -1;
  bool request_seen = false;  // the request's start values, all outputs low
};

std::string job_for(const std::vector<GuestRun>& runs, const std::string& folder) {
  std::string job = job_prelude(folder) +
                    "mount -t configfs none /sys/kernel/config\n"
                    "mount -t tracefs none /sys/kernel/tracing\n"
                    "mount -t debugfs none /sys/kernel/debug\n"
                    "sim=/sys/kernel/config/gpio-sim/header\n"
                    "mkdir $sim $sim/bank0\n"
                    "echo 54 >$sim/bank0/num_lines\n"
                    "echo 1 >$sim/live\n"
                    "lines=/sys/devices/platform/$(cat $sim/dev_name)/gpiochip0\n"
                    "cat /sys/kernel/debug/gpio >$out/gpio.info\n"
                    "trace=/sys/kernel/tracing\n"
                    "echo 65536 >$trace/buffer_size_kb\n";
  for (const GuestRun& run : runs) {
    const std::string files = folder + "/" + run.name;
    // The host presses a button by writing "LINE pull-down" into NAME.press.
    job += "(while [ ! -e " + files +
           ".status ]; do\n"
           "  if [ -s " +
           files + ".press ]; then read line pull <" + files +
           ".press; echo $pull >$lines/sim_gpio$line/pull; : >" + files +
           ".press; fi\n"
           "  sleep 0.05\ndone) &\n"
           "echo >$trace/trace\necho 1 >$trace/events/gpio/gpio_value/enable\n" +
           job_run(run, folder) +
           "echo 0 >$trace/events/gpio/gpio_value/enable\ncat $trace/trace >" + files + ".trace\n";
  }
  return job;
}

// The chip's first GPIO number, from debugfs: "gpiochip0: GPIOs 970-1023, ...".
unsigned chip_base(const std::string& info) {
  std::smatch found;
  const std::regex numbers("GPIOs ([0-9]+)-");
  if (!std::regex_search(info, found, numbers)) return 0;
  return static_cast<unsigned>(std::stoul(found[1]));
}

// The trace's "gpio_value: N set V" and "N get V" lines as the program's port accesses: five
// sets in the request's order are one data write, four gets one status read.
std::vector<PortAccess> accesses_of(const std::string& trace, unsigned base) {
  std::vector<PortAccess> accesses;
  std::istringstream in(trace);
  const std::regex event("gpio_value: ([0-9]+) (set|get) ([01])");
  std::vector<std::pair<unsigned, int>> sets;
  std::vector<std::pair<unsigned, int>> gets;
  for (std::string line; std::getline(in, line);) {
    std::smatch found;
    if (!std::regex_search(line, found, event)) continue;
    const unsigned offset = static_cast<unsigned>(std::stoul(found[1])) - base;
    const int value = found[3] == "1" ? 1 : 0;
    auto& group = found[2] == "set" ? sets : gets;
    group.push_back({offset, value});
    if (sets.size() == std::size(output_lines)) {
      uint8_t data = 0;
      for (std::size_t bit = 0; bit < sets.size(); ++bit) {
        if (sets[bit].first != output_lines[bit]) return {};  // not the request's order
        data = static_cast<uint8_t>(data | (sets[bit].second << bit));
      }
      accesses.push_back({'D', data});
      sets.clear();
    }
    if (gets.size() == std::size(input_lines)) {
      uint8_t status = 0x7F;  // status bits 0 to 3 read as on a PC's open port
      for (std::size_t at = 0; at < gets.size(); ++at) {
        const InputLine& input = input_lines[at];
        if (gets[at].first != input.offset) return {};
        const bool bit = (gets[at].second != 0) != input.inverted;
        const auto mask = static_cast<uint8_t>(1u << input.status_bit);
        status = bit ? static_cast<uint8_t>(status | mask) : static_cast<uint8_t>(status & ~mask);
      }
      accesses.push_back({'S', status});
      gets.clear();
    }
  }
  return accesses;
}

class GpioOnRealKernel : public ::testing::TestWithParam<GpioCase> {
 protected:
  static void SetUpTestSuite() {
    const std::string folder = test_folder("gpio");
    std::vector<GuestRun> runs;
    for (const GpioCase& c : cases) {
      runs.push_back({c.name, c.program, "--port gpio:gpiochip0 --speaker none"});
    }
    VirtualPc pc({.folder = folder, .job = job_for(runs, folder)});
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const GpioCase& c = cases[i];
      if (!wait_for_ticks(pc, runs[i], Seconds(90))) {
        std::cerr << c.name << " never ticked: " << read_file(folder + "/" + c.name + ".err")
                  << pc.serial() << "\n";
        break;
      }
      const bool lamp_test = std::string(c.program) == "lamp-test";
      pc.send_keys(lamp_test ? lamp_test_keys : console_keys);
      if (std::string(c.program) == "countdown-console") {
        const std::string press = folder + "/" + c.name + ".press";
        write_file(press, std::to_string(acknowledge_line) + " pull-down\n");  // button 4
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        write_file(press, std::to_string(acknowledge_line) + " pull-up\n");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      pc.send_keys({"x"});
      results()[c.name].status = wait_for_exit(pc, runs[i], Seconds(60));
    }
    if (!pc.wait_power_off(Seconds(90))) std::cerr << "the guest did not power off\n";
    const unsigned base = chip_base(read_file(folder + "/gpio.info"));
    for (const GpioCase& c : cases) {
      RunResult& result = results()[c.name];
      const std::string files = folder + "/" + c.name;
      result.recording = read_file(files + ".rec");
      result.accesses = accesses_of(read_file(files + ".trace"), base);
      // The line request sets the outputs to their start values, low, before the program's
      // first write: five sets that are no write of the program.
      if (!result.accesses.empty() && result.accesses.front() == PortAccess{'D', 0}) {
        result.accesses.erase(result.accesses.begin());
        result.request_seen = true;
      }
    }
  }
  static std::map<std::string, RunResult>& results() {
    static std::map<std::string, RunResult> kept;
    return kept;
  }
};

TEST_P(GpioOnRealKernel, TheLinesTakeTheReplayedWritesAndReads) {
  const GpioCase& c = GetParam();
  const RunResult& result = results()[c.name];
  ASSERT_EQ(result.status, 0) << "the program's exit status in the guest";
  const sb::testing::ToolRun replay =
      sb::testing::run_scoreboard_sim_script({}, c.program, result.recording);
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::vector<PortAccess> replayed = simulated_accesses(replay.out);
  const auto traced_data = only(result.accesses, 'D');
  const auto replayed_data = only(replayed, 'D');
  std::cout << "vm gpio: " << c.program << ": " << traced_data.size() << " writes traced, "
            << replayed_data.size() << " replayed, "
            << (traced_data == replayed_data ? "equal" : "DIFFERENT") << "; "
            << only(result.accesses, 'S').size() << " status reads; "
            << latched_frames(result.accesses, {c.positions, c.keypad}).size() << " frames\n";
  EXPECT_TRUE(result.request_seen) << "the request set every output low first";
  EXPECT_GT(traced_data.size(), 1000u) << "the program drove the lines for some ticks";
  EXPECT_TRUE(traced_data == replayed_data);
  EXPECT_EQ(only(result.accesses, 'S'), only(replayed, 'S'));
  EXPECT_EQ(latched_frames(result.accesses, {c.positions, c.keypad}),
            latched_frames(replayed, {c.positions, c.keypad}));
  if (std::string(c.program) == "countdown-console") {
    EXPECT_NE(result.recording.find("\nstatus 0x3F"), std::string::npos)
        << "button 4, its line pulled low\n"
        << result.recording;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, GpioOnRealKernel, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<GpioCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace sb::vm
