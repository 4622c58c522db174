// Every program's start-up and shutdown, and the port bytes between them, seen on the
// simulator's trace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulator.h"
#include "text_streams.h"

namespace sb::testing {
namespace {

using Lines = std::vector<std::string>;

Lines trace_lines(const SimulationResult& result) {
  Lines lines;
  size_t at = 0;
  while (at < result.trace.size()) {
    const size_t end = result.trace.find('\n', at);
    lines.push_back(result.trace.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool is_start_or_hook_line(const std::string& line) {
  return line.rfind("D ", 0) == 0 || line.rfind("C ", 0) == 0 || line.rfind("hook", 0) == 0;
}

struct SimulatedFrame {
  const char* program;
  Lines start;  // port writes and hook lines up to the key loop
  Lines stop;   // everything after the key loop reads "x"
};

const Lines console_stop = {"hook restored", "spk 440", "wait 100", "spk off",
                            "D 00",          "cls",     "exit 0"};

const SimulatedFrame program_frames[] = {
    {"countdown-console", {"D 00", "hook saved", "hook installed"}, console_stop},
    {"countup-console", {"D 00", "hook saved", "hook installed"}, console_stop},
    {"countup-11-console", {"D 00", "hook saved", "hook installed"}, console_stop},
    {"countup-horn-console",
     {"D 00", "C 00", "hook saved", "hook installed"},
     {"C FF", "hook restored", "spk 440", "wait 100", "spk off", "D 00", "cls", "exit 0"}},
    {"lamp-test", {"D 00", "hook saved", "hook installed"}, {"hook restored", "D 07", "exit 0"}},
};

TEST(ProgramFramesThroughTheSimulator, StartUpAndShutdownInTheirOrder) {
  for (const SimulatedFrame& frame : program_frames) {
    ASSERT_NE(find_program(frame.program), nullptr) << frame.program;
    for (const char* script : {"key x\n", "tick\nkey a\ntick\nkey x\n"}) {
      SCOPED_TRACE(std::string(frame.program) + ": " + script);
      const SimulationResult result = simulate(frame.program, script);
      ASSERT_EQ(result.status, simulation_ok);
      EXPECT_EQ(result.errors, "");
      const Lines lines = trace_lines(result);
      Lines start;
      for (const std::string& line : lines) {
        if (line == "hook installed" || line.rfind("tick", 0) == 0) {
          if (line == "hook installed") start.push_back(line);
          break;
        }
        if (is_start_or_hook_line(line)) start.push_back(line);
      }
      EXPECT_EQ(start, frame.start);
      ASSERT_GE(lines.size(), frame.stop.size());
      EXPECT_EQ(Lines(lines.end() - static_cast<std::ptrdiff_t>(frame.stop.size()), lines.end()),
                frame.stop);
    }
  }
}

TEST(ProgramFramesThroughTheSimulator, NoFrameAfterTheHandlerIsPutBack) {
  for (const SimulatedFrame& frame : program_frames) {
    SCOPED_TRACE(frame.program);
    const SimulationResult result = simulate(frame.program, "tick\nkey x\ntick\ntick\n");
    const Lines lines = trace_lines(result);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"tick 2", "tick 3"}));
  }
}

// What every data-port byte of a running program may hold.
struct PortRule {
  const char* program;
  int aux_bit;         // bit 3 in every line change: 1 set, 0 clear, -1 either
  bool has_load_line;  // bit 4 used
};

const PortRule port_rules[] = {
    {"countdown-console", 1, false},
    {"countup-console", 1, true},
    {"countup-horn-console", -1, true},
    {"countup-11-console", 0, false},
    {"lamp-test", 0, false},
};

TEST(ProgramFramesThroughTheSimulator, EveryLineChangeCarriesTheProgramsLines) {
  for (const PortRule& rule : port_rules) {
    SCOPED_TRACE(rule.program);
    const SimulationResult result =
        simulate(rule.program, "keypad 0xFD\ntick\nkeypad 0xFF\nticks 20 5\nkey x\n");
    const Lines lines = trace_lines(result);
    bool running = false;
    int line_changes = 0;
    for (const std::string& line : lines) {
      if (line == "hook installed") running = true;
      if (line == "hook restored") running = false;
      if (!running || line.rfind("D ", 0) != 0) continue;
      const auto byte = static_cast<uint8_t>(std::stoi(line.substr(2), nullptr, 16));
      ++line_changes;
      EXPECT_EQ(byte & 0xE0, 0) << line;
      EXPECT_FALSE((byte & 0x04) != 0 && (byte & 0x10) != 0) << line;
      if (!rule.has_load_line) {
        EXPECT_EQ(byte & 0x10, 0) << line;
      }
      if (rule.aux_bit >= 0) {
        EXPECT_EQ((byte >> 3) & 1, rule.aux_bit) << line;
      }
    }
    EXPECT_GT(line_changes, 21 * 178 / 2) << "every tick sends a frame";
  }
}

}  // namespace
}  // namespace sb::testing
