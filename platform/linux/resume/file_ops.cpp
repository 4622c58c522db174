#include "resume/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/file_descriptor.h"
#include "support/option_file.h"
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
  // Looked at before it is opened, and opened without blocking or following a link: opening a
  // FIFO waits for a writer, and a device may act on being opened.
  OpenedOptionFile opened = open_option_file(file.string(), {O_RDONLY, IfMissing::report});
  if (!opened.ok()) {
    result.error = opened.error;
    return result;
  }
  if (opened.file.missing()) {
    result.missing = true;
    return result;
  }
  if (static_cast<uintmax_t>(opened.file.facts().st_size) > limit) {
    result.error = too_large(file, limit);
    return result;
  }
  WholeText whole = read_whole(opened.file, file.string(), limit);
  if (!whole.error.empty()) {
    // It grew after it was looked at, or the read failed.
    result.error = whole.error.find("is larger than") != std::string::npos ? too_large(file, limit)
                                                                           : whole.error;
    return result;
  }
  result.text = std::move(whole.text);
  result.modified = opened.file.facts().st_mtim.tv_sec;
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
  const SetAside moved =
      set_aside_as(file.string(), file.string() + '.' + std::string(tag) + '-' + utc_stamp(when));
  return {moved.moved_to, moved.error};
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
  OpenedOptionFile opened = open_option_file(lock_path.string(), {O_RDWR, IfMissing::create});
  if (!opened.ok()) {
    // Where no lock file can be made at all (the folder missing or read-only), nothing can be
    // saved either, which the operator is told before the start: no other program can write
    // over this one's match there. Any other lock file that cannot be used refuses the start.
    struct stat seen {};
    if (::lstat(lock_path.c_str(), &seen) != 0 && errno == ENOENT &&
        !check_writable_folder(file).empty()) {
      return {};
    }
    return {{},
            "cannot use the lock file: " + opened.error +
                ". Without it a second program on this match file would write over this one's "
                "match; remove it (one left by a run as another user, with sudo, needs sudo rm " +
                lock_path.string() + "), then start again"};
  }
  FileDescriptor fd(opened.file.release());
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
