#include "file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_descriptor.h"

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

std::string utc_stamp(std::time_t now) {
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

}  // namespace

ReadResult read_text_file(const std::filesystem::path& file) {
  ReadResult result;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      result.missing = true;
    } else {
      result.error = failure("cannot open", file, errno);
    }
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
  }
  result.text = std::move(text);
  return result;
}

std::string write_file_atomically(const std::filesystem::path& file,
                                  const std::filesystem::path& temp, const std::string& text) {
  FileDescriptor out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) return failure("cannot create", temp, errno);
  if (std::string error = write_all(out.get(), text, temp); !error.empty()) return error;
  if (::fsync(out.get()) != 0) return failure("cannot sync", temp, errno);
  if (!out.close_now()) return failure("cannot close", temp, errno);
  if (std::rename(temp.c_str(), file.c_str()) != 0) return failure("cannot rename", temp, errno);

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

SetAsideResult set_aside(const std::filesystem::path& file, std::time_t now) {
  const std::string base = file.string() + ".rejected-" + utc_stamp(now);
  for (int attempt = 1;; ++attempt) {
    std::filesystem::path target = attempt == 1 ? base : base + '-' + std::to_string(attempt);
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      return {std::move(target), {}};
    }
    if (errno != EEXIST) return {{}, failure("cannot rename", file, errno)};
  }
}

}  // namespace sb
