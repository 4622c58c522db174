#pragma once
// One count-up program run on the simulated platform from a script, with its trace split into
// lines and its match record readable by field name.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "simulator.h"

namespace sb::testing {

class SimRun {
 public:
  SimRun(const char* program, const std::string& script) : simulator_(*find_program(program)) {
    std::istringstream input(script);
    std::ostringstream trace;
    std::ostringstream errors;
    status = simulator_.run(input, trace, errors);
    errors_ = errors.str();
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);) trace_lines.push_back(line);
  }

  // Every run must go through without a complaint of the platform (a lock taken in the tick,
  // a tick while the main context holds the lock, ...).
  void expect_clean() const {
    EXPECT_EQ(status, simulation_ok);
    EXPECT_EQ(errors_, "");
  }

  int32_t field(const char* name) {
    const RecordView record = simulator_.match_record();
    for (const RecordField& f : record.fields) {
      if (std::string(f.name) == name) return read_field(record.record, f);
    }
    ADD_FAILURE() << "no field " << name;
    return -1;
  }

  const VirtualBoard& board() const { return simulator_.board(); }
  const TextScreen& screen() const { return simulator_.screen(); }

  // The lines of tick n (from "tick n" up to the next tick or the end), port lines included.
  std::vector<std::string> tick_lines(int n) const {
    std::vector<std::string> lines;
    const std::string start = "tick " + std::to_string(n);
    bool inside = false;
    for (const std::string& line : trace_lines) {
      if (line.rfind("tick ", 0) == 0)
        inside = line == start;
      else if (inside)
        lines.push_back(line);
    }
    return lines;
  }

  // The "board ..." lines of the dump events, in order, as segment bytes.
  std::vector<std::vector<uint8_t>> board_dumps() const {
    std::vector<std::vector<uint8_t>> dumps;
    for (const std::string& line : trace_lines) {
      if (line.rfind("board", 0) != 0) continue;
      std::istringstream bytes(line.substr(5));
      std::vector<uint8_t> dump;
      for (std::string hex; bytes >> hex;)
        dump.push_back(static_cast<uint8_t>(std::stoi(hex, nullptr, 16)));
      dumps.push_back(dump);
    }
    return dumps;
  }

  // The speaker and wait lines, in order.
  std::vector<std::string> sounds() const {
    std::vector<std::string> lines;
    for (const std::string& line : trace_lines) {
      if (line.rfind("spk", 0) == 0 || line.rfind("wait", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  int status = 0;
  std::vector<std::string> trace_lines;

 private:
  Simulator simulator_;
  std::string errors_;
};

// A test name from a program name: "countup-console" gives "countup_console".
inline std::string program_test_name(std::string name) {
  for (char& c : name) c = c == '-' ? '_' : c;
  return name;
}

// Names a parameterised case by the program it runs.
struct ByProgram {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param_info) const {
    return program_test_name(param_info.param.program) + "_" + std::to_string(param_info.index);
  }
};

// The data-port bytes among some trace lines.
inline std::vector<uint8_t> data_bytes(const std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) {
    if (line.rfind("D ", 0) == 0)
      bytes.push_back(static_cast<uint8_t>(std::stoi(line.substr(2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace sb::testing
