#pragma once
// The few file operations a match file needs, on POSIX calls so that every step's error is seen.

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sb {

struct ReadResult {
  bool missing = false;  // nothing exists at the name
  std::optional<std::string> text;
  std::string error;         // why it could not be read, when something exists at the name
  std::time_t modified = 0;  // the file's last change, when it was read
};

// Reads a regular file of at most limit bytes. Anything else at the name (a directory, a FIFO, a
// device, a socket, a symbolic link) is refused before it is opened, so that it can neither hold
// the start up nor be read without end; a larger file is refused without being read whole.
ReadResult read_text_file(const std::filesystem::path& file, std::size_t limit);

// Writes the text to temp, syncs it, renames it over file and syncs the directory, so that file
// holds either its old or its new contents whatever happens. temp is made anew each time, never
// through a symbolic link: whatever is found at its name (a temporary left by a run that died, a
// planted link) is removed first, and the file is then created exclusively. A failed write
// removes its temporary. Returns the error, empty when done.
std::string write_file_atomically(const std::filesystem::path& file,
                                  const std::filesystem::path& temp, const std::string& text);

// Why file cannot be written where it is (its folder missing or not writable); empty when it
// can.
std::string check_writable_folder(const std::filesystem::path& file);

struct SetAsideResult {
  std::filesystem::path moved_to;  // empty when the file could not be moved
  std::string error;
};

// Renames file to "<file>.<tag>-<UTC time of when>" (with "-2", "-3", ... added when that name is
// taken); an earlier file set aside is never overwritten, on a file system without
// RENAME_NOREPLACE too.
SetAsideResult set_aside(const std::filesystem::path& file, std::string_view tag, std::time_t when);

// A lock on "<file>.lock", so that two programs never keep one match file: a POSIX record lock,
// which the kernel drops when the process ends however it ends. The match file itself cannot
// carry it, since every save replaces it by a rename. The lock file is left in place.
class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(int fd) : fd_(fd) {}  // takes the descriptor of the locked file over
  ~FileLock();
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct LockResult {
  FileLock lock;
  // Why the program must not go on with this file: another program holds it, or the lock file
  // cannot be used (not a regular file, or one this user may not open: left by a run as root),
  // with how to mend it. Empty otherwise; where no lock file can be made at all (a folder missing
  // or read-only), nothing can be saved either, and the lock is simply not held.
  std::string refusal;
};

LockResult lock_beside(const std::filesystem::path& file);

}  // namespace sb
