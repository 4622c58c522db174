#include "feed/credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "support/option_file.h"

namespace sb::feed {
namespace {

constexpr std::size_t max_file_size = 4096;

std::string octal_mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

std::optional<FeedCredentials> read_credentials(const std::filesystem::path& file,
                                                std::string& error) {
  const std::string name = file.string();
  const auto refuse = [&](const std::string& why) {
    error = "credentials file " + why;
    return std::nullopt;
  };
  // The checks are made on the file opened, so that it cannot be swapped between check and read.
  const OpenedOptionFile opened = open_option_file(name, {O_RDONLY, IfMissing::refuse});
  if (!opened.ok()) return refuse(opened.error);
  const struct stat& facts = opened.file.facts();
  if (facts.st_uid != geteuid()) {
    return refuse(name + " belongs to another user; it must be this user's own");
  }
  if ((facts.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return refuse(name + " can be read or written by others (mode " + octal_mode(facts.st_mode) +
                  "); make it the owner's alone: chmod 600 " + name);
  }
  const WholeText whole = read_whole(opened.file, name, max_file_size);
  if (!whole.error.empty()) return refuse(whole.error);
  const std::string& text = whole.text;

  FeedCredentials credentials;
  std::size_t username_line = 0;
  std::size_t password_line = 0;
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++line_number;
    const std::string where = name + ", line " + std::to_string(line_number);
    // The line itself may hold the secret: only its number is told.
    if (line.find('\0') != std::string_view::npos) {
      return refuse(where + " holds a NUL byte, which would cut the name or the password short");
    }
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::string_view key = line.substr(0, blank);
    const std::string_view value =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    const bool username = key == "username" && !value.empty();
    if (!username && key != "password") {
      return refuse(where + ": expected \"username NAME\" or \"password SECRET\"");
    }
    std::size_t& given = username ? username_line : password_line;
    if (given != 0) {
      return refuse(where + " gives \"" + std::string(key) + "\" again (line " +
                    std::to_string(given) + " gave it); keep one");
    }
    given = line_number;
    (username ? credentials.username : credentials.password) = std::string(value);
  }
  if (username_line == 0) return refuse(name + " has no \"username NAME\" line");
  return credentials;
}

}  // namespace sb::feed
