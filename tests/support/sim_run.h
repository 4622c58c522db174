#pragma once
// One program run through the simulator from a script: its status, its trace split into lines,
// its messages, what the virtual board showed after every tick, and its match record readable by
// field name.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/virtual_board.h"
#include "sim_undo.h"
#include "simulator.h"
#include "test_names.h"
#include "text_screen.h"
#include "text_streams.h"

namespace sb::testing {

// What each position shows, position 1 first: "0".."9", " ", "H", "d and f", "d", with "." for
// the point.
using BoardView = std::vector<std::string>;
BoardView board_view(const VirtualBoard& board);

class SimRun final : private SimPlatform::TickObserver {
 public:
  SimRun(const char* program, const std::string& script, SimulatorOptions options = {});
  SimRun(const SimRun&) = delete;
  SimRun& operator=(const SimRun&) = delete;

  // Every run must go through without a complaint of the platform (a lock taken in the tick,
  // a tick while the main context holds the lock, ...).
  void expect_clean() const {
    EXPECT_EQ(status, simulation_ok);
    EXPECT_EQ(errors, "");
  }

  // The value of a field of the match record; a failure when there is no such field.
  int32_t field(const char* name);

  const VirtualBoard& board() const { return simulator_.board(); }
  const TextScreen& screen() const { return simulator_.screen(); }
  // Characters of one screen row from a column on, as code page 437 bytes.
  std::string screen_text(int column, int row, int length) const;

  // The trace lines that start with prefix.
  std::vector<std::string> trace_lines_starting(const std::string& prefix) const;
  // The lines of tick n (from "tick n" up to the next tick or the end), port lines included.
  std::vector<std::string> tick_lines(int n) const;
  // The "board ..." lines of the dump events, in order, as segment bytes.
  std::vector<std::vector<uint8_t>> board_dumps() const;
  // The speaker and wait lines, in order.
  std::vector<std::string> sounds() const;

  int status = 0;
  std::string trace;
  std::vector<std::string> trace_lines;
  std::string errors;
  // The board after every tick.
  std::vector<BoardView> boards;

 private:
  void after_tick() override { boards.push_back(board_view(simulator_.board())); }

  Simulator simulator_;
  SimUndo undo_{simulator_.match_record()};
};

// Names a parameterised case by the program it runs.
struct ByProgram {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param_info) const {
    return test::test_name(param_info.param.program) + "_" + std::to_string(param_info.index);
  }
};

// The data-port bytes among some trace lines.
std::vector<uint8_t> data_bytes(const std::vector<std::string>& lines);

}  // namespace sb::testing
