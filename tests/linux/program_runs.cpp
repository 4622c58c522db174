#include "program_runs.h"

#include <cctype>
#include <regex>
#include <sstream>
#include <thread>

namespace sb::tmux {

std::string program_path(const std::string& program) {
  return std::string(SB_PROGRAM_DIR) + "/" + program;
}

ProgramRun::ProgramRun(Session& session, const std::string& program, const RunOptions& options)
    : session_(session) {
  const std::string& f = session.folder();
  std::string environment = "env LC_ALL=" + options.locale;
  if (options.fake_port) {
    environment += " LD_PRELOAD=" + std::string(SB_FAKE_PARPORT_LIBRARY) +
                   " SB_FAKE_PARPORT=/dev/sb-fake-parport SB_FAKE_PARPORT_LOG=" + f + "/port.log";
    if (!options.port_status.empty())
      environment += " SB_FAKE_PARPORT_STATUS=" + options.port_status;
  }
  if (!options.environment.empty()) environment += " " + options.environment;
  std::string arguments = options.arguments;
  if (options.fake_port) arguments += " --port ppdev:/dev/sb-fake-parport";
  // The program takes the shell's process by exec, so the pid written is the program's.
  const std::string start = "echo $$ > " + f + "/pid; exec " + environment + " " + options.runner +
                            " " + program_path(program) + " " + arguments;
  // No core files from the crash tests in the test's folder.
  session.type_line("clear; ulimit -c 0; stty -a > " + f + "/stty.before; sh -c " + quoted(start) +
                    "; echo EXIT=$?; stty -a > " + f + "/stty.after");
}

pid_t ProgramRun::pid() const {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string text = read_text(session_.folder() + "/pid");
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

namespace {

// The status the shell's "echo EXIT=$?" printed, or -1 while it is not on the screen. On a
// terminal that cannot clear the screen the command line that asks for it stays in view, so only
// "EXIT=" followed by a digit counts.
int shown_exit_status(const Screen& screen) {
  for (const std::string& line : screen) {
    const std::size_t at = line.find("EXIT=");
    if (at != std::string::npos && at + 5 < line.size() && std::isdigit(line[at + 5]) != 0) {
      return std::stoi(line.substr(at + 5));
    }
  }
  return -1;
}

}  // namespace

int ProgramRun::wait_exit_status(Screen& screen) const {
  // The shell prints the status before it writes the modes after the run, but tmux may show the
  // line later than the file appears: both are waited for.
  const bool ended = session_.wait_for(
      [this](const Screen& s) {
        return !read_text(session_.folder() + "/stty.after").empty() && shown_exit_status(s) >= 0;
      },
      screen);
  return ended ? shown_exit_status(screen) : -1;
}

bool ProgramRun::modes_restored() const {
  // The window's size is not a mode: a test that resizes the pane changes it.
  static const std::regex size("rows [0-9]+; columns [0-9]+;");
  const std::string before =
      std::regex_replace(read_text(session_.folder() + "/stty.before"), size, "");
  const std::string after =
      std::regex_replace(read_text(session_.folder() + "/stty.after"), size, "");
  return !before.empty() && before == after;
}

std::vector<PortWrite> ProgramRun::port_log() const {
  std::vector<PortWrite> writes;
  std::istringstream text(read_text(session_.folder() + "/port.log"));
  for (std::string line; std::getline(text, line);) {
    std::istringstream fields(line);
    PortWrite write{0, '?', -1};
    std::string value;
    fields >> write.ns >> write.port >> value;
    if (!value.empty()) write.value = std::stoi(value, nullptr, 16);
    writes.push_back(write);
  }
  return writes;
}

std::string text_below_console(const Screen& screen) {
  std::string text;
  for (std::size_t row = 25; row < screen.size(); ++row) {
    const std::size_t first = screen[row].find_first_not_of(' ');
    if (first != std::string::npos) text.append(" ").append(screen[row], first);
  }
  return text;
}

}  // namespace sb::tmux
