#pragma once
// For the LD_PRELOAD shims that act on the files of one folder only: whether an open descriptor's
// file lies under a folder, read from /proc/self/fd without allocating (the shims run inside the
// program's write and sync calls).

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace sb::test {

inline bool descriptor_under(int fd, const char* folder) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return std::strncmp(path, folder, std::strlen(folder)) == 0;
}

}  // namespace sb::test
