// The order of start-up, key loop and shutdown for each kind of program, with the program's own
// steps logged beside the platform operations.

#include "runtime/program_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_platform.h"

namespace sb::testing {
namespace {

// A program whose every step notes itself in the platform's log.
struct LoggingProgram {
  RecordingPlatform* platform;

  static LoggingProgram& self(void* context) { return *static_cast<LoggingProgram*>(context); }
  void note(const std::string& step) { platform->log.push_back(step); }

  // The dispatcher reads one key, and the second byte of a key without a character.
  static void dispatch(void* context, uint8_t& last_key) {
    LoggingProgram& program = self(context);
    last_key = program.platform->read_key();
    if (last_key == 0) last_key = program.platform->read_key();
    program.note(hex_line("command", last_key));
  }

  ProgramDefinition definition(FrameProperties properties, bool host_hook) {
    ProgramDefinition program;
    program.properties = properties;
    program.context = this;
    program.reset_lines = [](void* context) { self(context).note("reset_lines"); };
    program.tick = [](void* context) { self(context).note("tick"); };
    if (properties.has_console) {
      program.draw_console = [](void* context) { self(context).note("draw_console"); };
      program.store_start_values = [](void* context) { self(context).note("start_values"); };
      program.dispatch_key = &dispatch;
    }
    if (host_hook) {
      program.after_start_values = [](void* context) { self(context).note("host_hook"); };
      program.host_context = this;
    }
    return program;
  }
};

constexpr FrameProperties console_program{
    .has_console = true, .uses_control_port = false, .data_exit_value = 0};
constexpr FrameProperties console_with_control_port{
    .has_console = true, .uses_control_port = true, .data_exit_value = 0};
constexpr FrameProperties plain_program{
    .has_console = false, .uses_control_port = false, .data_exit_value = 7};

struct FrameCase {
  const char* what;
  FrameProperties properties;
  bool host_hook;
  std::vector<uint8_t> keys;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

Log joined(std::initializer_list<Log> parts) {
  Log log;
  for (const Log& part : parts) log.insert(log.end(), part.begin(), part.end());
  return log;
}

const Log console_start = {"D 00",         "draw_console", "reset_lines",
                           "start_values", "hook saved",   "hook installed"};
const Log console_stop = {"hook restored", "spk 440", "wait 100", "spk off",
                          "D 00",          "cls",     "exit 0"};

std::vector<FrameCase> frame_cases() {
  return {
      {"console: the first key x ends at once",
       console_program,
       false,
       {'x'},
       joined({console_start, {"tick", "key 78"}, console_stop})},
      {"console: the first key is only tested for x",
       console_program,
       false,
       {' ', ' ', 'x'},
       joined({console_start,
               {"tick", "key 20", "tick", "key 20", "command 20", "tick", "key 78", "command 78"},
               console_stop})},
      {"console: a key without a character is read whole by the dispatcher",
       console_program,
       false,
       {'a', 0, 0x3B, 'b', 'x'},
       joined({console_start,
               {"tick", "key 61", "tick", "key 00", "tick", "key 3B", "command 3B", "tick",
                "key 62", "command 62", "tick", "key 78", "command 78"},
               console_stop})},
      {"console: the loop ends on the dispatcher's last read only",
       console_program,
       false,
       {'a', 0, 'x'},
       joined({console_start,
               {"tick", "key 61", "tick", "key 00", "tick", "key 78", "command 78"},
               console_stop})},
      {"console with the control port",
       console_with_control_port,
       false,
       {'x'},
       joined({{"D 00", "C 00", "draw_console", "reset_lines", "start_values", "hook saved",
                "hook installed", "tick", "key 78", "C FF"},
               console_stop})},
      {"console with a host hook after the start values",
       console_program,
       true,
       {'x'},
       joined({{"D 00", "draw_console", "reset_lines", "start_values", "host_hook", "hook saved",
                "hook installed", "tick", "key 78"},
               console_stop})},
      {"plain: keys other than x do nothing",
       plain_program,
       false,
       {'a', ' ', 0, 'x'},
       {"D 00", "reset_lines", "hook saved", "hook installed", "tick", "key 61", "tick", "key 20",
        "tick", "key 00", "tick", "key 78", "hook restored", "D 07", "exit 0"}},
      {"plain with a host hook",
       plain_program,
       true,
       {'x'},
       {"D 00", "reset_lines", "host_hook", "hook saved", "hook installed", "tick", "key 78",
        "hook restored", "D 07", "exit 0"}},
  };
}

TEST(ProgramFrame, StartUpKeyLoopAndShutdownRunInTheirOrder) {
  for (const FrameCase& row : frame_cases()) {
    SCOPED_TRACE(row.what);
    RecordingPlatform platform;
    platform.keys.assign(row.keys.begin(), row.keys.end());
    LoggingProgram program{&platform};
    EXPECT_EQ(run_program(platform, program.definition(row.properties, row.host_hook)),
              exit_success);
    EXPECT_EQ(platform.log, row.log);
    EXPECT_TRUE(platform.keys.empty());
  }
}

TEST(ProgramFrame, TheSavedHandlerIsPutBackUnchanged) {
  static int previous_ticks = 0;
  RecordingPlatform platform;
  const TickHandler previous{[](void*) { ++previous_ticks; }, &platform};
  platform.installed = previous;
  platform.keys = {'a', 'x'};
  LoggingProgram program{&platform};
  run_program(platform, program.definition(plain_program, false));
  EXPECT_EQ(platform.installed, previous);
  EXPECT_EQ(previous_ticks, 0) << "the program chained to the handler it replaced";
}

}  // namespace
}  // namespace sb::testing
