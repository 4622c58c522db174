// A slow disk for one folder, loaded into a program with LD_PRELOAD. It stands for a storage
// device that takes SB_SLOW_DISK_MS milliseconds (200 without it) for every data write, every
// flush to the medium and every rename on the folder SB_SLOW_DISK_DIR: a worn SD card, a cheap
// USB stick or a stalled network share. Each write(), fsync(), fdatasync(), rename() and
// renameat() on a file under that folder (or on the folder itself, as a directory sync is) blocks
// the calling thread for that time and is then carried out as usual. Opens, reads and closes are
// not delayed, nor is anything outside the folder.
//
// With SB_SLOW_DISK_LOG set, every delayed call appends one line to that file:
//   "<monotonic ns at the call> <write|fsync|fdatasync|rename> <ns the call took>"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Descriptors opened on a path under the folder; the program's other descriptors, its terminal
// among them, are looked up here and passed on without a system call of the shim's own.
constexpr int tracked_descriptors = 4096;
std::atomic<bool> slow_descriptor[tracked_descriptors];

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

template <typename Function>
Function next_symbol(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

ssize_t real_write(int fd, const void* data, size_t size) {
  static const auto function = next_symbol<ssize_t (*)(int, const void*, size_t)>("write");
  return function(fd, data, size);
}

const char* slow_folder() {
  static const char* folder = std::getenv("SB_SLOW_DISK_DIR");
  return folder;
}

long delay_ms() {
  static const long ms = [] {
    const char* text = std::getenv("SB_SLOW_DISK_MS");
    return text != nullptr ? std::strtol(text, nullptr, 10) : 200L;
  }();
  return ms;
}

uint64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

// The folder itself or a path inside it; only absolute paths are compared.
bool under_folder(const char* path) {
  const char* folder = slow_folder();
  if (folder == nullptr || path == nullptr) return false;
  const size_t length = std::strlen(folder);
  return std::strncmp(path, folder, length) == 0 && (path[length] == '\0' || path[length] == '/');
}

bool is_slow(int fd) { return fd >= 0 && fd < tracked_descriptors && slow_descriptor[fd].load(); }

// A path given to openat: absolute, or relative to a directory descriptor under the folder.
bool under_folder_at(int directory, const char* path) {
  return under_folder(path) || (path != nullptr && path[0] != '/' && is_slow(directory));
}

void track(int fd, bool slow) {
  if (fd >= 0 && fd < tracked_descriptors) slow_descriptor[fd].store(slow);
}

int log_descriptor() {
  static const int fd = [] {
    const char* path = std::getenv("SB_SLOW_DISK_LOG");
    static const auto real_open = next_symbol<OpenFunction>("open");
    return path != nullptr ? real_open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }();
  return fd;
}

// Sleeps the disk's delay before the call and logs how long the whole call took.
template <typename Call>
auto slowly(const char* operation, Call&& call) {
  const uint64_t start = monotonic_ns();
  const long ms = delay_ms();
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, &pause) != 0) {
  }
  const auto result = call();
  if (log_descriptor() >= 0) {
    char line[96];
    const int length =
        std::snprintf(line, sizeof line, "%llu %s %llu\n", static_cast<unsigned long long>(start),
                      operation, static_cast<unsigned long long>(monotonic_ns() - start));
    [[maybe_unused]] const ssize_t written =
        real_write(log_descriptor(), line, static_cast<size_t>(length));
  }
  return result;
}

mode_t mode_argument(int flags, va_list& arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  static const auto real = next_symbol<OpenFunction>("open");
  const int fd = real(path, flags, mode);
  track(fd, under_folder(path));
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  static const auto real = next_symbol<OpenFunction>("open64");
  const int fd = real(path, flags, mode);
  track(fd, under_folder(path));
  return fd;
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  static const auto real = next_symbol<OpenAtFunction>("openat");
  const int fd = real(directory, path, flags, mode);
  track(fd, under_folder_at(directory, path));
  return fd;
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  static const auto real = next_symbol<OpenAtFunction>("openat64");
  const int fd = real(directory, path, flags, mode);
  track(fd, under_folder_at(directory, path));
  return fd;
}

int close(int fd) {
  track(fd, false);
  static const auto real = next_symbol<int (*)(int)>("close");
  return real(fd);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (!is_slow(fd)) return real_write(fd, data, size);
  return slowly("write", [&] { return real_write(fd, data, size); });
}

int fsync(int fd) {
  static const auto real = next_symbol<int (*)(int)>("fsync");
  if (!is_slow(fd)) return real(fd);
  return slowly("fsync", [&] { return real(fd); });
}

int fdatasync(int fd) {
  static const auto real = next_symbol<int (*)(int)>("fdatasync");
  if (!is_slow(fd)) return real(fd);
  return slowly("fdatasync", [&] { return real(fd); });
}

int rename(const char* from, const char* to) {
  static const auto real = next_symbol<int (*)(const char*, const char*)>("rename");
  if (!under_folder(from) && !under_folder(to)) return real(from, to);
  return slowly("rename", [&] { return real(from, to); });
}

int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  static const auto real = next_symbol<int (*)(int, const char*, int, const char*)>("renameat");
  const bool slow =
      under_folder(from) || under_folder(to) || is_slow(from_directory) || is_slow(to_directory);
  if (!slow) return real(from_directory, from, to_directory, to);
  return slowly("rename", [&] { return real(from_directory, from, to_directory, to); });
}

}  // extern "C"
