#pragma once
// Runs the built scoreboard-sim as a separate process, the way an operator or a script runs it.

#include <string>
#include <vector>

namespace sb::testing {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs scoreboard-sim with the arguments; standard input reads stdin_text.
ToolRun run_scoreboard_sim(const std::vector<std::string>& arguments,
                           const std::string& stdin_text = "");

// Runs scoreboard-sim OPTIONS... EDITION SCRIPT with the script in a temporary file.
ToolRun run_scoreboard_sim_script(const std::vector<std::string>& options,
                                  const std::string& edition, const std::string& script);

// Writes text to a fresh temporary file and returns its path.
std::string temporary_file(const std::string& text);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace sb::testing
