// A full disk for one folder, loaded into a program with LD_PRELOAD, for the end-to-end tests
// on a machine where no small tmpfs can be mounted: while the file SB_FULL_DISK_WHILE exists,
// every write() to a file under SB_FULL_DISK_DIR fails with ENOSPC, as on a disk with no space
// left. Everything else goes to the system as usual.

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool under_full_folder(int fd) {
  const char* folder = std::getenv("SB_FULL_DISK_DIR");
  const char* full = std::getenv("SB_FULL_DISK_WHILE");
  if (folder == nullptr || full == nullptr || access(full, F_OK) != 0) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return std::strncmp(path, folder, std::strlen(folder)) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real_write = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  if (under_full_folder(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real_write(fd, data, size);
}
