#include "tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace sb::testing {
namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string temporary_directory() {
  const char* directory = std::getenv("TMPDIR");
  return directory != nullptr && *directory != '\0' ? directory : "/tmp";
}

}  // namespace

std::string temporary_file(const std::string& text) {
  std::string path = temporary_directory() + "/scoreboard-sim-test-XXXXXX";
  const int descriptor = mkstemp(path.data());
  if (descriptor < 0) throw std::runtime_error("cannot create a file in " + temporary_directory());
  close(descriptor);
  std::ofstream(path) << text;
  return path;
}

ToolRun run_scoreboard_sim(const std::vector<std::string>& arguments,
                           const std::string& stdin_text) {
  const std::string input = temporary_file(stdin_text);
  const std::string output = temporary_file("");
  const std::string errors = temporary_file("");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_TRUNC, 0);

  std::vector<std::string> words = {SCOREBOARD_SIM_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  ToolRun run;
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, SCOREBOARD_SIM_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.out = read_whole(output);
  run.err = read_whole(errors);
  for (const std::string& path : {input, output, errors}) unlink(path.c_str());
  return run;
}

ToolRun run_scoreboard_sim_script(const std::vector<std::string>& options,
                                  const std::string& edition, const std::string& script) {
  const std::string path = temporary_file(script);
  std::vector<std::string> arguments = options;
  arguments.push_back(edition);
  arguments.push_back(path);
  ToolRun run = run_scoreboard_sim(arguments);
  unlink(path.c_str());
  return run;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace sb::testing
