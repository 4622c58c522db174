#include "resume/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/file_descriptor.h"
#include "support/utc_stamp.h"

namespace sb {
namespace {

std::string failure(const char* step, const std::filesystem::path& path, int error_number) {
  return std::string(step) + ' ' + path.string() + ": " + std::strerror(error_number);
}

std::string write_all(int fd, const std::string& text, const std::filesystem::path& path) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return failure("cannot write", path, errno);
    }
    done += static_cast<std::size_t>(written);
  }
  return {};
}

std::filesystem::path folder_of(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string not_regular(const std::filesystem::path& file, mode_t mode) {
  return file.string() + " is " + kind_of(mode) + ", not a regular file";
}

std::string too_large(const std::filesystem::path& file, std::size_t limit) {
  return file.string() + " is larger than any match record (" + std::to_string(limit) +
         " bytes at most)";
}

// Writes, syncs and closes the new temporary; the caller removes it when this fails.
std::string fill_temporary(int fd, const std::filesystem::path& temp, const std::string& text) {
  FileDescriptor out(fd);
  if (std::string error = write_all(out.get(), text, temp); !error.empty()) return error;
  if (::fsync(out.get()) != 0) return failure("cannot sync", temp, errno);
  if (!out.close_now()) return failure("cannot close", temp, errno);
  return {};
}

}  // namespace

ReadResult read_text_file(const std::filesystem::path& file, std::size_t limit) {
  ReadResult result;
  // Looked at before it is opened: opening a FIFO waits for a writer, and a device may act on
  // being opened.
  struct stat seen {};
  if (::stat(file.c_str(), &seen) != 0) {
    if (errno == ENOENT) {
      result.missing = true;
    } else {
      result.error = failure("cannot look at", file, errno);
    }
    return result;
  }
  if (!S_ISREG(seen.st_mode)) {
    result.error = not_regular(file, seen.st_mode);
    return result;
  }
  if (static_cast<uintmax_t>(seen.st_size) > limit) {
    result.error = too_large(file, limit);
    return result;
  }
  // Non-blocking and checked again once open, in case something else took the name meanwhile.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    result.error = failure("cannot read", file, errno);
    return result;
  }
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
    result.error = not_regular(file, opened.st_mode);
    return result;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      result.error = failure("cannot read", file, errno);
      return result;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > limit) {  // it grew after it was looked at
      result.error = too_large(file, limit);
      return result;
    }
  }
  result.text = std::move(text);
  result.modified = opened.st_mtim.tv_sec;
  return result;
}

std::string write_file_atomically(const std::filesystem::path& file,
                                  const std::filesystem::path& temp, const std::string& text) {
  // unlink never follows a symbolic link: it removes the link itself.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    return failure("cannot remove the old", temp, errno);
  }
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return failure("cannot create", temp, errno);
  if (std::string error = fill_temporary(fd, temp, text); !error.empty()) {
    ::unlink(temp.c_str());  // a full disk gets its space back
    return error;
  }
  if (std::rename(temp.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return failure("cannot rename", temp, error);
  }

  const std::filesystem::path directory = folder_of(file);
  FileDescriptor dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return failure("cannot open", directory, errno);
  if (::fsync(dir.get()) != 0) return failure("cannot sync", directory, errno);
  return {};
}

std::string check_writable_folder(const std::filesystem::path& file) {
  const std::filesystem::path folder = folder_of(file);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return failure("cannot write in", folder, errno);
  return {};
}

SetAsideResult set_aside(const std::filesystem::path& file, std::string_view tag,
                         std::time_t when) {
  const std::string base = file.string() + '.' + std::string(tag) + '-' + utc_stamp(when);
  for (int attempt = 1;; ++attempt) {
    std::filesystem::path target = attempt == 1 ? base : base + '-' + std::to_string(attempt);
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return {std::move(target), {}};
    }
    if (errno != EEXIST) return {{}, failure("cannot rename", file, errno)};
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

LockResult lock_beside(const std::filesystem::path& file) {
  const std::filesystem::path lock_path(file.string() + ".lock");
  FileDescriptor fd(::open(
      lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == EACCES || errno == EROFS) return {};
    return {{},
            "cannot use the lock file " + lock_path.string() + ": " + std::strerror(errno) +
                (errno == ELOOP ? " (it is a symbolic link); remove it, then start again" : "")};
  }
  struct stat seen {};
  if (::fstat(fd.get(), &seen) != 0 || !S_ISREG(seen.st_mode)) {
    return {
        {},
        "the lock file " + not_regular(lock_path, seen.st_mode) + "; remove it, then start again"};
  }
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd.get(), F_SETLK, &whole) != 0) {
    if (errno != EACCES && errno != EAGAIN) {
      return {{}, failure("cannot lock", lock_path, errno)};
    }
    struct flock holder = whole;
    const bool known =
        ::fcntl(fd.get(), F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK && holder.l_pid > 0;
    return {{},
            "match file " + file.string() + " is in use by another program" +
                (known ? " (process " + std::to_string(holder.l_pid) + ")" : "") +
                ": two programs on one file would write over each other's match. End the "
                "other program, or give this one another file"};
  }
  return {FileLock(fd.release()), {}};
}

}  // namespace sb
