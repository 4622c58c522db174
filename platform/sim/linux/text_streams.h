#pragma once
// The simulator's text on a hosted system: a script held in memory, text appended to a string or
// written to a file, and one run from a script text to its trace, for the tool and the tests.

#include <cstdio>
#include <string>
#include <string_view>

#include "sim_undo.h"
#include "simulator.h"
#include "text_io.h"

namespace sb {

// The lines of a text held in memory.
class MemoryLines final : public LineSource {
 public:
  explicit MemoryLines(std::string text) : text_(std::move(text)) {}
  bool next_line(Text& line) override;
  void rewind() override { at_ = 0; }

 private:
  std::string text_;
  size_t at_ = 0;
};

// Appends to a string.
class StringSink final : public TextSink {
 public:
  void write(Text text) override { text_.append(text.data, text.size); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Writes to an open file, buffered as the file is.
class FileSink final : public TextSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  void write(Text text) override { std::fwrite(text.data, 1, text.size, file_); }

 private:
  std::FILE* file_;
};

struct SimulationResult {
  int status = 0;
  std::string trace;
  std::string errors;
};

// Runs the named program on one script. An unknown name gives simulation_bad_input and a message
// that lists the names there are.
SimulationResult simulate(std::string_view program, std::string script,
                          SimulatorOptions options = {});

// The first line at which the script's ticks ("tick" and "ticks N STEP" lines) pass max_ticks,
// by the script's own line numbers; 0 when they never do. Malformed lines are the simulator's
// to refuse. One short line can ask for years of ticks and terabytes of trace: the tool
// refuses such a script before it runs.
uint32_t line_past_max_ticks(const std::string& script, uint32_t max_ticks);

// "name1, name2, ...": the programs the simulator can run.
std::string program_names();

}  // namespace sb
