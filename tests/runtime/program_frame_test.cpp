// The order of start-up, key loop and shutdown for each kind of program, with the program's own
// steps logged beside the platform operations.

#include "runtime/program_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_platform.h"

namespace sb::testing {
namespace {

using Log = std::vector<std::string>;

// The steps every program has, each noting itself in the platform's log.
template <typename Base>
class LoggingSteps : public Base {
 public:
  LoggingSteps(RecordingPlatform& platform, FrameProperties properties)
      : platform_(platform), properties_(properties) {}
  FrameProperties properties() const override { return properties_; }
  void reset_lines() override { note("reset_lines"); }
  void tick() override { note("tick"); }
  RecordView match_record() override { return {}; }

 protected:
  void note(const std::string& step) { platform_.log.push_back(step); }
  RecordingPlatform& platform_;

 private:
  FrameProperties properties_;
};

// A program without a console.
using PlainProgram = LoggingSteps<Program>;

// A console program; the dispatcher reads one key, and the second byte of a key without a
// character.
class ConsoleSteps final : public LoggingSteps<ConsoleProgram> {
 public:
  using LoggingSteps::LoggingSteps;
  void draw_console() override { note("draw_console"); }
  void store_start_values() override { note("start_values"); }
  void dispatch_key(uint8_t& last_key) override {
    last_key = platform_.read_key();
    if (last_key == 0 && !platform_.keys_ended()) last_key = platform_.read_key();
    if (platform_.keys_ended()) return;
    note(port_line('c', last_key).replace(0, 1, "command"));
  }
};

class LoggingHook final : public StartHook {
 public:
  explicit LoggingHook(RecordingPlatform& platform) : platform_(platform) {}
  void after_start_values() override { platform_.log.push_back("host_hook"); }

 private:
  RecordingPlatform& platform_;
};

constexpr FrameProperties no_control_port{.uses_control_port = false, .data_exit_value = 0};
constexpr FrameProperties with_control_port{.uses_control_port = true, .data_exit_value = 0};
constexpr FrameProperties exit_value_7{.uses_control_port = false, .data_exit_value = 7};

Log joined(std::initializer_list<Log> parts) {
  Log log;
  for (const Log& part : parts) log.insert(log.end(), part.begin(), part.end());
  return log;
}

const Log console_start = {"D 00",         "draw_console", "reset_lines",
                           "start_values", "hook saved",   "hook installed"};
const Log console_stop = {"hook restored", "spk 440", "wait 100", "spk off",
                          "D 00",          "cls",     "exit 0"};

struct FrameCase {
  const char* what;
  bool console;
  FrameProperties properties;
  bool host_hook;
  std::vector<uint8_t> keys;
  int status;
  Log log;
};

void PrintTo(const FrameCase& row, std::ostream* out) { *out << row.what; }

std::vector<FrameCase> frame_cases() {
  return {
      {"console: the first key x ends at once",
       true,
       no_control_port,
       false,
       {'x'},
       exit_success,
       joined({console_start, {"tick", "key 78"}, console_stop})},
      {"console: the first key is only tested for x",
       true,
       no_control_port,
       false,
       {' ', ' ', 'x'},
       exit_success,
       joined({console_start,
               {"tick", "key 20", "tick", "key 20", "command 20", "tick", "key 78", "command 78"},
               console_stop})},
      {"console: a key without a character is read whole by the dispatcher",
       true,
       no_control_port,
       false,
       {'a', 0, 0x3B, 'b', 'x'},
       exit_success,
       joined({console_start,
               {"tick", "key 61", "tick", "key 00", "tick", "key 3B", "command 3B", "tick",
                "key 62", "command 62", "tick", "key 78", "command 78"},
               console_stop})},
      {"console: the loop ends on the dispatcher's last read only",
       true,
       no_control_port,
       false,
       {'a', 0, 'x'},
       exit_success,
       joined({console_start,
               {"tick", "key 61", "tick", "key 00", "tick", "key 78", "command 78"},
               console_stop})},
      {"console with the control port",
       true,
       with_control_port,
       false,
       {'x'},
       exit_success,
       joined({{"D 00", "C 00", "draw_console", "reset_lines", "start_values", "hook saved",
                "hook installed", "tick", "key 78", "C FF"},
               console_stop})},
      {"console with a host hook after the start values",
       true,
       no_control_port,
       true,
       {'x'},
       exit_success,
       joined({{"D 00", "draw_console", "reset_lines", "start_values", "host_hook", "hook saved",
                "hook installed", "tick", "key 78"},
               console_stop})},
      {"console: keys that end in the key loop end the frame without its shutdown",
       true,
       no_control_port,
       false,
       {'a', 'b'},
       exit_keys_ended,
       joined({console_start, {"tick", "key 61", "tick", "key 62", "command 62", "tick"}})},
      {"console: keys that end inside the dispatcher end the frame at once",
       true,
       no_control_port,
       false,
       {'a', 0},
       exit_keys_ended,
       joined({console_start, {"tick", "key 61", "tick", "key 00", "tick"}})},
      {"console: keys that end before the first key",
       true,
       with_control_port,
       false,
       {},
       exit_keys_ended,
       {"D 00", "C 00", "draw_console", "reset_lines", "start_values", "hook saved",
        "hook installed", "tick"}},
      {"plain: keys other than x do nothing",
       false,
       exit_value_7,
       false,
       {'a', ' ', 0, 'x'},
       exit_success,
       {"D 00", "reset_lines", "hook saved", "hook installed", "tick", "key 61", "tick", "key 20",
        "tick", "key 00", "tick", "key 78", "hook restored", "D 07", "exit 0"}},
      {"plain with a host hook",
       false,
       exit_value_7,
       true,
       {'x'},
       exit_success,
       {"D 00", "reset_lines", "host_hook", "hook saved", "hook installed", "tick", "key 78",
        "hook restored", "D 07", "exit 0"}},
      {"plain: keys that end without x end the frame without its shutdown",
       false,
       exit_value_7,
       false,
       {'a'},
       exit_keys_ended,
       {"D 00", "reset_lines", "hook saved", "hook installed", "tick", "key 61", "tick"}},
  };
}

class ProgramFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ProgramFrame, RunsStartUpKeyLoopAndShutdownInTheirOrder) {
  const FrameCase& row = GetParam();
  RecordingPlatform platform;
  for (uint8_t key : row.keys) platform.queue_keys({key});
  platform.before_key_read = [&platform] { platform.fire_tick(); };
  PlainProgram plain(platform, row.properties);
  ConsoleSteps console(platform, row.properties);
  Program& program = row.console ? static_cast<Program&>(console) : plain;
  LoggingHook hook(platform);
  EXPECT_EQ(run_program(platform, program, row.host_hook ? &hook : nullptr), row.status);
  EXPECT_EQ(platform.log, row.log);
  EXPECT_EQ(platform.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFrame, ::testing::ValuesIn(frame_cases()));

TEST(ProgramFrameHandler, TheSavedHandlerIsPutBackUnchanged) {
  static int previous_ticks = 0;
  RecordingPlatform platform;
  const TickHandler previous{[](void*) { ++previous_ticks; }, &platform};
  platform.install_tick_handler(previous);
  platform.queue_keys({'a', 'x'});
  platform.before_key_read = [&platform] { platform.fire_tick(); };
  PlainProgram program(platform, exit_value_7);
  run_program(platform, program);
  EXPECT_EQ(platform.read_tick_handler(), previous);
  EXPECT_EQ(previous_ticks, 0) << "the program chained to the handler it replaced";
}

}  // namespace
}  // namespace sb::testing
