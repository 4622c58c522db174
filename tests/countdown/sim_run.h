#pragma once
// countdown-console run through the simulator from a script, with what the virtual board showed
// after every tick, read by the board's own segment decoding.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/virtual_board.h"
#include "programs/catalogue.h"
#include "simulator.h"

namespace sb::testing {

// What each position shows, position 1 first: "0".."9", " ", "H", "d and f", "d", with "." for
// the point.
using BoardView = std::vector<std::string>;

inline BoardView board_view(const VirtualBoard& board) {
  BoardView view;
  for (const uint8_t segments : board.displayed_bytes()) {
    view.push_back(describe_segments(segments));
  }
  return view;
}

struct SimRun {
  explicit SimRun(const std::string& script) : simulator(*find_program("countdown-console")) {
    simulator.set_after_tick([this] { boards.push_back(board_view(simulator.board())); });
    std::istringstream input(script);
    std::ostringstream errors;
    std::ostringstream out;
    status = simulator.run(input, out, errors);
    trace = out.str();
    error_text = errors.str();
  }

  // Characters of one screen row from a column on, as code page 437 bytes.
  std::string screen_text(int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) {
      text += static_cast<char>(simulator.screen().cell(column + i, row).character);
    }
    return text;
  }

  // The trace lines that start with prefix.
  std::vector<std::string> trace_lines(const std::string& prefix) const {
    std::vector<std::string> lines;
    std::istringstream input(trace);
    for (std::string line; std::getline(input, line);) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  Simulator simulator;
  std::vector<BoardView> boards;
  std::string trace;
  std::string error_text;
  int status = 0;
};

inline std::unique_ptr<SimRun> run_countdown(const std::string& script) {
  return std::make_unique<SimRun>(script);
}

}  // namespace sb::testing
