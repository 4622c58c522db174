#include "support/option_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sb {
namespace {

// A name that changes between the look and the open (created, removed) is looked at again, a
// few times at most.
constexpr int most_looks = 4;

std::string system_error(const char* step, const std::string& path, int error) {
  return std::string(step) + ' ' + path + ": " + std::strerror(error);
}

std::string not_regular(const std::string& path, mode_t mode) {
  return path + " is " + file_kind(mode) + ", not a regular file";
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// Makes the OptionFile; the one friend of its fields.
struct OptionFileOpener {
  static OpenedOptionFile missing() {
    OpenedOptionFile opened;
    opened.file.missing_ = true;
    return opened;
  }
  static OpenedOptionFile open(int fd, const struct stat& facts, bool created) {
    OpenedOptionFile opened;
    opened.file.fd_ = fd;
    opened.file.facts_ = facts;
    opened.file.created_ = created;
    return opened;
  }
};

namespace {

OpenedOptionFile failure(std::string error) {
  OpenedOptionFile opened;
  opened.error = std::move(error);
  return opened;
}

}  // namespace

OptionFile::~OptionFile() {
  if (fd_ >= 0) ::close(fd_);
}

OptionFile::OptionFile(OptionFile&& other) noexcept
    : fd_(other.fd_), missing_(other.missing_), created_(other.created_), facts_(other.facts_) {
  other.fd_ = -1;
}

OptionFile& OptionFile::operator=(OptionFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    missing_ = other.missing_;
    created_ = other.created_;
    facts_ = other.facts_;
    other.fd_ = -1;
  }
  return *this;
}

int OptionFile::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

const char* file_kind(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode)) return "a regular file";
  return "not a regular file";
}

OpenedOptionFile open_option_file(const std::string& path, OptionFileRequest request) {
  const int flags = request.access | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  for (int look = 0; look < most_looks; ++look) {
    // Looked at before it is opened: opening a FIFO waits for its other end, and a device may
    // act on being opened.
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0) {
      const int error = errno;
      if (error != ENOENT) return failure(system_error("cannot look at", path, error));
      if (request.if_missing == IfMissing::refuse)
        return failure(path + ": " + std::strerror(error));
      if (request.if_missing == IfMissing::report) return OptionFileOpener::missing();
      const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
      if (fd < 0) {
        if (errno == EEXIST) continue;  // made meanwhile: looked at again
        return failure(system_error("cannot create", path, errno));
      }
      struct stat made {};
      ::fstat(fd, &made);
      ::fcntl(fd, F_SETFL, request.access & O_APPEND);
      return OptionFileOpener::open(fd, made, true);
    }
    if (!S_ISREG(seen.st_mode)) return failure(not_regular(path, seen.st_mode));
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
      const int error = errno;
      if (error == ENOENT) continue;  // removed meanwhile
      if (error == ELOOP) return failure(path + " is a symbolic link, not a regular file");
      return failure(system_error("cannot open", path, error));
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !same_file(seen, opened)) {
      ::close(fd);
      continue;  // something else took the name between the look and the open
    }
    // Regular files never block; the flag is taken off so that reads and writes are plain.
    ::fcntl(fd, F_SETFL, request.access & O_APPEND);
    return OptionFileOpener::open(fd, opened, false);
  }
  return failure(path + " keeps changing while it is opened");
}

WholeText read_whole(const OptionFile& file, const std::string& path, std::size_t limit) {
  WholeText whole;
  const auto too_large = [&] {
    whole.text.clear();
    whole.error = path + " is larger than " + std::to_string(limit) + " bytes";
    return whole;
  };
  if (static_cast<unsigned long long>(file.facts().st_size) > limit) return too_large();
  whole.text.resize(static_cast<std::size_t>(file.facts().st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == whole.text.size()) {
      if (have > limit) return too_large();  // it grew after it was looked at
      whole.text.resize(std::min(limit + 1, have * 2 + 1));
    }
    const ssize_t got = ::read(file.fd(), whole.text.data() + have, whole.text.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      whole.error = system_error("cannot read", path, errno);
      whole.text.clear();
      return whole;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have > limit) return too_large();
  whole.text.resize(have);
  return whole;
}

LineReader::LineReader(int fd, std::size_t longest, std::size_t limit)
    : fd_(fd), longest_(longest), limit_(limit), buffer_(65536) {}

bool LineReader::fill() {
  if (eof_ || !error_.empty()) return false;
  if (read_ >= limit_) {
    // One byte more than the limit tells a file of exactly the limit from a longer one.
    char probe = 0;
    ssize_t got = 0;
    do {
      got = ::read(fd_, &probe, 1);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      eof_ = true;
      return false;
    }
    over_limit_ = true;
    error_ = "more than " + std::to_string(limit_) + " bytes";
    return false;
  }
  for (;;) {
    const std::size_t want = std::min(buffer_.size(), limit_ - read_);
    const ssize_t got = ::read(fd_, buffer_.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error_ = std::strerror(errno);
      return false;
    }
    if (got == 0) {
      eof_ = true;
      return false;
    }
    read_ += static_cast<std::size_t>(got);
    at_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }
}

bool LineReader::next(std::string& line) {
  line.clear();
  cut_ = false;
  unterminated_ = false;
  bool any = false;
  for (;;) {
    if (at_ == end_ && !fill()) {
      if (!any) return false;
      unterminated_ = true;
      ++line_number_;
      return true;
    }
    any = true;
    const char* start = buffer_.data() + at_;
    const auto* found = static_cast<const char*>(std::memchr(start, '\n', end_ - at_));
    const std::size_t part =
        found != nullptr ? static_cast<std::size_t>(found - start) : end_ - at_;
    if (!cut_) {
      const std::size_t room = longest_ - line.size();
      line.append(start, std::min(part, room));
      cut_ = part > room;
    }
    at_ += part;
    if (found != nullptr) {
      ++at_;
      ++line_number_;
      return true;
    }
  }
}

std::size_t longest_name_in_folder_of(const std::string& path) {
  const long longest = ::pathconf(folder_of(path).c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

std::string name_room_problem(const std::string& path, std::size_t extra) {
  const std::size_t length = name_of(path).size();
  const std::size_t longest = longest_name_in_folder_of(path);
  if (length + extra <= longest) return {};
  return "its name is " + std::to_string(length) +
         " characters long, and the names kept beside it (" + std::to_string(extra) +
         " more) would pass the folder's limit of " + std::to_string(longest) +
         "; give a name of at most " + std::to_string(longest > extra ? longest - extra : 0) +
         " characters";
}

SetAside set_aside_as(const std::string& from, const std::string& base) {
  enum class Way : unsigned char { no_replace, link, plain };
  Way way = Way::no_replace;
  for (int attempt = 1; attempt <= most_set_aside_attempts; ++attempt) {
    const std::string name = attempt == 1 ? base : base + '-' + std::to_string(attempt);
    if (way == Way::no_replace) {
      if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
        return {name, {}};
      }
      if (errno == EEXIST) continue;
      // NTFS through ntfs-3g, NFS, CIFS and older kernels have no RENAME_NOREPLACE.
      if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return {{}, system_error("cannot rename", from, errno)};
      }
      way = Way::link;
    }
    if (way == Way::link) {
      // A new link fails on a name that is taken, so nothing is overwritten.
      if (::link(from.c_str(), name.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return {name, {}};
        const int error = errno;
        ::unlink(name.c_str());  // the file is left as it was
        return {{}, system_error("cannot remove", from, error)};
      }
      if (errno == EEXIST) continue;
      // A file system without hard links (FAT) or a file that may not get another one.
      if (errno != EPERM && errno != ENOTSUP && errno != EMLINK && errno != ENOSYS) {
        return {{}, system_error("cannot link", from, errno)};
      }
      way = Way::plain;
    }
    struct stat taken {};
    if (::lstat(name.c_str(), &taken) == 0) continue;
    if (errno != ENOENT) return {{}, system_error("cannot look at", name, errno)};
    if (::rename(from.c_str(), name.c_str()) == 0) return {name, {}};
    return {{}, system_error("cannot rename", from, errno)};
  }
  return {{},
          "no free name to keep " + from + " beside it (" + base + "-" +
              std::to_string(most_set_aside_attempts) + " is taken too)"};
}

}  // namespace sb
