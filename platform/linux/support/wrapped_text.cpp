#include "support/wrapped_text.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace sb {
namespace {

constexpr int continuation_indent = 2;

bool starts_code_point(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte length of the first `count` code points of text from `at`.
std::size_t bytes_of(const std::string& text, std::size_t at, int count) {
  std::size_t end = at;
  for (int seen = 0; end < text.size(); ++end) {
    if (starts_code_point(text[end]) && seen++ == count) break;
  }
  return end - at;
}

// The terminal's width, 0 when the stream is no terminal or does not say.
int terminal_width(std::FILE* stream) {
  winsize size{};
  const int fd = fileno(stream);
  if (fd < 0 || isatty(fd) == 0 || ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace

int code_points(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), starts_code_point));
}

std::vector<std::string> wrap_text(const std::string& text, int columns) {
  std::vector<std::string> lines;
  if (columns <= continuation_indent) return {text};
  std::string line;
  auto flush = [&] {
    lines.push_back(line);
    line = std::string(continuation_indent, ' ');
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t word_end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, word_end - at);
    at = word_end + 1;
    const bool line_empty = line.find_first_not_of(' ') == std::string::npos;
    const int needed = code_points(word) + (line_empty ? 0 : 1);
    if (code_points(line) + needed > columns && !line_empty) flush();
    if (line.find_first_not_of(' ') != std::string::npos) line += ' ';
    // A word longer than the room left on an empty line is broken at the line's end.
    while (code_points(line) + code_points(word) > columns) {
      const int room = columns - code_points(line);
      const std::size_t cut = bytes_of(word, 0, room);
      line += word.substr(0, cut);
      word.erase(0, cut);
      flush();
    }
    line += word;
  }
  if (line.find_first_not_of(' ') != std::string::npos || lines.empty()) lines.push_back(line);
  return lines;
}

void write_wrapped(std::FILE* stream, const std::string& text) {
  const int width = terminal_width(stream);
  const std::vector<std::string> lines = width > 0 ? wrap_text(text, width) : std::vector{text};
  for (const std::string& line : lines) std::fprintf(stream, "%s\n", line.c_str());
}

}  // namespace sb
