#include "guest_eye.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "console_cells.h"

namespace sb::vm {

bool SeenScreen::shows(const std::string& text) const {
  for (const std::string& row : dump) {
    if (row.starts_with("screen |") && row.find(text) != std::string::npos) return true;
  }
  return false;
}

GuestEye::GuestEye(std::string folder) : folder_(std::move(folder)) {
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    if (name == "screens" || name == "answer" || name == "ask.sh" ||
        (name.starts_with("screen") && name.ends_with(".vcsa"))) {
      std::filesystem::remove(entry.path());
    }
  }
  write_file(folder_ + "/watching", "");
}

std::string GuestEye::ask(const std::string& script, Seconds limit) {
  const std::string answer = folder_ + "/answer";
  std::remove(answer.c_str());
  write_file(folder_ + "/ask.new", script);
  std::rename((folder_ + "/ask.new").c_str(), (folder_ + "/ask.sh").c_str());
  if (!wait_until([&] { return !read_file(answer).empty(); }, limit)) return {};
  const std::string text = read_file(answer);
  std::remove(answer.c_str());
  return text;
}

std::vector<SeenScreen> GuestEye::screens(int after) const {
  std::vector<SeenScreen> seen;
  std::istringstream lines(read_file(folder_ + "/screens"));
  for (std::string line; std::getline(lines, line);) {
    SeenScreen screen;
    if (std::sscanf(line.c_str(), "%d %lf", &screen.number, &screen.uptime) != 2 ||
        screen.number <= after) {
      continue;
    }
    screen.dump = console_dump_lines(
        read_file(folder_ + "/screen" + std::to_string(screen.number) + ".vcsa"));
    seen.push_back(std::move(screen));
  }
  return seen;
}

int GuestEye::last_screen() const {
  const std::string list = read_file(folder_ + "/screens");
  const std::size_t last_line = list.rfind('\n', list.empty() ? 0 : list.size() - 2);
  int number = 0;
  std::sscanf(list.c_str() + (last_line == std::string::npos ? 0 : last_line + 1), "%d", &number);
  return number;
}

std::optional<SeenScreen> GuestEye::wait_for_screen(
    const std::function<bool(const SeenScreen&)>& wanted, int after, Seconds limit) const {
  std::optional<SeenScreen> found;
  wait_until(
      [&] {
        for (SeenScreen& screen : screens(after)) {
          after = screen.number;  // a screen once looked at is not looked at again
          if (wanted(screen)) {
            found = std::move(screen);
            return true;
          }
        }
        return false;
      },
      limit);
  return found;
}

std::string answer_line(const std::string& answer, const std::string& name) {
  std::istringstream lines(answer);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(name + " ")) return line.substr(name.size() + 1);
  }
  return {};
}

}  // namespace sb::vm
