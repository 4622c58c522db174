#include "sim_run.h"

#include <sstream>

#include "board/face_text.h"

namespace sb::testing {

BoardView board_view(const VirtualBoard& board) {
  BoardView view;
  for (const uint8_t segments : board.displayed_bytes()) {
    view.push_back(describe_segments(segments));
  }
  return view;
}

SimRun::SimRun(const char* program, const std::string& script, SimulatorOptions options)
    : simulator_(*find_program(program), options) {
  simulator_.set_tick_observer(this);
  simulator_.offer_undo(undo_);
  MemoryLines input(script);
  StringSink out;
  StringSink messages;
  status = simulator_.run(input, out, messages);
  trace = out.text();
  errors = messages.text();
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) trace_lines.push_back(line);
}

int32_t SimRun::field(const char* name) {
  const RecordView record = simulator_.match_record();
  for (const RecordField& f : record.fields) {
    if (std::string(f.name) == name) return read_field(record.record, f);
  }
  ADD_FAILURE() << "no field " << name;
  return -1;
}

std::string SimRun::screen_text(int column, int row, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>(simulator_.screen().cell(column + i, row).character);
  }
  return text;
}

std::vector<std::string> SimRun::trace_lines_starting(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : trace_lines) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> SimRun::tick_lines(int n) const {
  std::vector<std::string> lines;
  const std::string start = "tick " + std::to_string(n);
  bool inside = false;
  for (const std::string& line : trace_lines) {
    if (line.rfind("tick ", 0) == 0) {
      inside = line == start;
    } else if (inside) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::vector<std::vector<uint8_t>> SimRun::board_dumps() const {
  std::vector<std::vector<uint8_t>> dumps;
  for (const std::string& line : trace_lines_starting("board")) {
    std::istringstream bytes(line.substr(5));
    std::vector<uint8_t> dump;
    for (std::string hex; bytes >> hex;) {
      dump.push_back(static_cast<uint8_t>(std::stoi(hex, nullptr, 16)));
    }
    dumps.push_back(dump);
  }
  return dumps;
}

std::vector<std::string> SimRun::sounds() const {
  std::vector<std::string> lines;
  for (const std::string& line : trace_lines) {
    if (line.rfind("spk", 0) == 0 || line.rfind("wait", 0) == 0) lines.push_back(line);
  }
  return lines;
}

std::vector<uint8_t> data_bytes(const std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) {
    if (line.rfind("D ", 0) == 0) {
      bytes.push_back(static_cast<uint8_t>(std::stoi(line.substr(2), nullptr, 16)));
    }
  }
  return bytes;
}

}  // namespace sb::testing
