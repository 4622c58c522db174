#include "feed/credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "support/file_descriptor.h"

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
  // The checks are made on the file opened, so that it cannot be swapped between check and read.
  const FileDescriptor opened(open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (opened.get() < 0) {
    error = "credentials file " + name + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat facts {};
  if (fstat(opened.get(), &facts) != 0) {
    error = "credentials file " + name + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(facts.st_mode)) {
    error = "credentials file " + name + " is not a plain file";
    return std::nullopt;
  }
  if (facts.st_uid != geteuid()) {
    error = "credentials file " + name + " belongs to another user; it must be this user's own";
    return std::nullopt;
  }
  if ((facts.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    error = "credentials file " + name + " can be read or written by others (mode " +
            octal_mode(facts.st_mode) + "); make it the owner's alone: chmod 600 " + name;
    return std::nullopt;
  }
  if (facts.st_size > static_cast<off_t>(max_file_size)) {
    error = "credentials file " + name + " is longer than 4096 bytes";
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(facts.st_size), '\0');
  std::size_t have = 0;
  while (have < text.size()) {
    const ssize_t got = read(opened.get(), text.data() + have, text.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = "credentials file " + name + ": cannot be read";
      return std::nullopt;
    }
    have += static_cast<std::size_t>(got);
  }

  FeedCredentials credentials;
  bool has_username = false;
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::string_view key = line.substr(0, blank);
    const std::string_view value =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    if (key == "username" && !value.empty()) {
      credentials.username = std::string(value);
      has_username = true;
    } else if (key == "password") {
      credentials.password = std::string(value);
    } else {
      // The line itself may hold the secret: only its number is told.
      error = "credentials file " + name + ", line " + std::to_string(line_number) +
              ": expected \"username NAME\" or \"password SECRET\"";
      return std::nullopt;
    }
  }
  if (!has_username) {
    error = "credentials file " + name + " has no \"username NAME\" line";
    return std::nullopt;
  }
  return credentials;
}

}  // namespace sb::feed
