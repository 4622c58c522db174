#include "tmux_session.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "face_reading.h"

namespace sb::tmux {
namespace {

std::atomic<int> sessions{0};

// Splits UTF-8 text into code points, each kept as its bytes.
std::vector<std::string> code_points(const std::string& line) {
  std::vector<std::string> points;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    points.push_back(line.substr(i, length));
    i += length;
  }
  return points;
}

}  // namespace

std::string shell_output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::string read_text(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

Session::Session(int columns, int rows, const std::string& term) {
  socket_ = "sb-test-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
  char folder[] = "/tmp/sb-tmux-XXXXXX";
  folder_ = mkdtemp(folder);
  const char* path = std::getenv("PATH");
  const std::string shell = "env -i PATH=" + quoted(path != nullptr ? path : "/usr/bin:/bin") +
                            " HOME=" + folder_ + " TERM=" + term +
                            " LANG=C.UTF-8 TZ=UTC0 PS1='$ '" + " bash --norc --noprofile -i";
  tmux("-f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " +
       std::to_string(rows) + " " + quoted(shell));
  Screen screen;
  wait_for([](const Screen& s) { return contains(s, "$"); }, screen);
  server_pid_ = server_pid();
}

Session::~Session() {
  // A test that stopped the server and failed before resuming it must not leave it stopped.
  if (server_pid_ > 0) kill(server_pid_, SIGCONT);
  tmux("kill-server");
  shell_output("rm -rf " + quoted(folder_));
}

std::string Session::tmux(const std::string& arguments) const {
  // A stopped or stuck server must fail the test, not hang it.
  return shell_output("timeout 10 tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void Session::type_line(const std::string& command) {
  tmux("send-keys -t main -l " + quoted(command));
  tmux("send-keys -t main Enter");
}

void Session::press(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) tmux("send-keys -t main " + quoted(key));
}

Screen Session::capture() const {
  Screen screen;
  std::istringstream text(tmux("capture-pane -p -t main"));
  for (std::string line; std::getline(text, line);) screen.push_back(line);
  return screen;
}

Screen Session::capture_joined() const {
  Screen screen;
  std::istringstream text(tmux("capture-pane -p -J -t main"));
  for (std::string line; std::getline(text, line);) {
    const bool goes_on = line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] != ' ';
    if (goes_on && !screen.empty() && !screen.back().empty()) {
      screen.back().append(line, 1);  // the break's blank kept, the indent's other left out
    } else {
      screen.push_back(line);
    }
  }
  return screen;
}

Screen Session::capture_styled() const {
  Screen screen;
  std::istringstream text(tmux("capture-pane -e -p -t main"));
  for (std::string line; std::getline(text, line);) screen.push_back(line);
  return screen;
}

bool Session::wait_for(const std::function<bool(const Screen&)>& test, Screen& out,
                       std::chrono::milliseconds patience) const {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (true) {
    out = capture();
    if (test(out)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

pid_t Session::server_pid() const {
  std::string digits = "0";
  digits.append(tmux("display-message -p -t main '#{pid}'"));
  return static_cast<pid_t>(std::stol(digits));
}

std::string Session::pane_tty() const {
  std::string tty = tmux("display-message -p -t main '#{pane_tty}'");
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

std::string Session::pane_title() const {
  std::string title = tmux("display-message -p -t main '#{pane_title}'");
  while (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

void Session::count_bells() {
  tmux("set-option -g monitor-bell on");
  tmux("set-option -g bell-action any");
  tmux("set-hook -g alert-bell " + quoted("run-shell " + quoted("echo >> " + folder_ + "/bells")));
}

int Session::bells_rung() const {
  const std::string lines = read_text(folder_ + "/bells");
  return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
}

void Session::kill_pane() { tmux("kill-pane -t main"); }

void Session::resize(int columns, int rows) {
  tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string columns(const Screen& screen, int row, int first_column, int count) {
  if (row < 1 || row > static_cast<int>(screen.size())) return {};
  const std::vector<std::string> points = code_points(screen[static_cast<std::size_t>(row - 1)]);
  std::string text;
  for (int c = first_column; c < first_column + count; ++c) {
    text += c - 1 < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(c - 1)] : " ";
  }
  return text;
}

bool contains(const Screen& screen, const std::string& text) {
  for (const std::string& line : screen) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

namespace {

// Applies one SGR sequence's parameters to the current look.
void apply_sgr(const std::vector<int>& parameters, CellLook& look) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int p = parameters[i];
    if (p == 0) {
      look = CellLook{};
    } else if (p == 1) {
      look.bold = true;
    } else if (p == 22) {
      look.bold = false;
    } else if (p >= 30 && p <= 37) {
      look.foreground = p - 30;
    } else if (p >= 90 && p <= 97) {
      look.foreground = p - 90 + 8;
    } else if (p >= 40 && p <= 47) {
      look.background = p - 40;
    } else if (p >= 100 && p <= 107) {
      look.background = p - 100 + 8;
    } else if (p == 39) {
      look.foreground = -1;
    } else if (p == 49) {
      look.background = -1;
    } else if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
      (p == 38 ? look.foreground : look.background) = parameters[i + 2];
      i += 2;
    }
  }
}

}  // namespace

void PrintTo(const CellLook& look, std::ostream* out) {
  *out << (look.bold ? "bold " : "") << "fg " << look.foreground << " bg " << look.background;
}

std::vector<std::vector<CellLook>> cell_looks(const Screen& styled) {
  std::vector<std::vector<CellLook>> rows;
  CellLook look;
  for (const std::string& styled_row : styled) {
    std::vector<CellLook> looks;
    for (std::size_t i = 0; i < styled_row.size();) {
      if (styled_row[i] == '\x1b' && i + 1 < styled_row.size() && styled_row[i + 1] == '[') {
        std::size_t end = i + 2;
        while (
            end < styled_row.size() &&
            (std::isdigit(static_cast<unsigned char>(styled_row[end])) || styled_row[end] == ';')) {
          ++end;
        }
        if (end < styled_row.size() && styled_row[end] == 'm') {
          std::vector<int> parameters;
          std::istringstream fields(styled_row.substr(i + 2, end - i - 2));
          for (std::string field; std::getline(fields, field, ';');) {
            parameters.push_back(field.empty() ? 0 : std::stoi(field));
          }
          if (parameters.empty()) parameters.push_back(0);
          apply_sgr(parameters, look);
        }
        i = end + 1;
        continue;
      }
      const auto lead = static_cast<unsigned char>(styled_row[i]);
      i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      looks.push_back(look);
    }
    rows.push_back(std::move(looks));
  }
  return rows;
}

std::string last_line(const Screen& screen) {
  for (auto line = screen.rbegin(); line != screen.rend(); ++line) {
    if (line->find_first_not_of(' ') != std::string::npos) return *line;
  }
  return {};
}

std::vector<std::string> read_board_group(const Screen& screen, const std::string& board_label,
                                          std::string_view group_label, std::size_t count,
                                          std::size_t occurrence) {
  for (std::size_t row = 0; row < screen.size(); ++row) {
    if (screen[row].rfind(board_label, 0) != 0) continue;
    const std::vector<std::string> drawing(screen.begin() + static_cast<std::ptrdiff_t>(row) + 1,
                                           screen.end());
    return face_reading::read_group(drawing, group_label, count, occurrence);
  }
  return {};
}

}  // namespace sb::tmux
