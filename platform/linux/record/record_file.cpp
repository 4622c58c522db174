#include "record/record_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "support/utc_stamp.h"

namespace sb {
namespace {

std::string refusal(const std::string& path, const std::string& why) {
  return "record file " + path + ": " + why +
         "; give --record a new file in a folder you can write";
}

// Moves what is at path aside under a name nothing has; returns that name, or the error.
Outcome<std::string> move_aside(const std::string& path, std::time_t changed) {
  const std::string base = path + "." + utc_stamp(changed);
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      return name;
    }
    if (errno != EEXIST) {
      return Outcome<std::string>::failed(refusal(
          path, std::string("the file there cannot be moved aside: ") + std::strerror(errno)));
    }
  }
  return Outcome<std::string>::failed(refusal(path, "no free name to move the file there aside"));
}

}  // namespace

Outcome<OpenedRecordFile> open_record_file(const std::string& path) {
  OpenedRecordFile opened;
  struct stat seen {};
  if (lstat(path.c_str(), &seen) == 0) {
    if (S_ISDIR(seen.st_mode)) {
      return Outcome<OpenedRecordFile>::failed(refusal(path, "it is a directory"));
    }
    Outcome<std::string> moved = move_aside(path, seen.st_mtime);
    if (!moved.ok()) return Outcome<OpenedRecordFile>::failed(moved.failure());
    opened.set_aside = moved.value();
  }
  opened.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (opened.fd < 0) {
    return Outcome<OpenedRecordFile>::failed(
        refusal(path, std::string("cannot create it: ") + std::strerror(errno)));
  }
  return opened;
}

}  // namespace sb
