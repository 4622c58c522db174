// Calls that do not come back, loaded into a program with LD_PRELOAD: while the file
// SB_STUCK_WHILE exists, every write(), fsync() and fdatasync() on a file under SB_STUCK_DIR, and
// every getaddrinfo() of the name SB_STUCK_HOST, waits until the file is gone, as on a disk or a
// name server that stopped answering. Everything else goes to the system as usual.

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "descriptor_folder.h"

namespace {

bool stuck_now() {
  const char* flag = std::getenv("SB_STUCK_WHILE");
  return flag != nullptr && access(flag, F_OK) == 0;
}

bool under_stuck_folder(int fd) {
  const char* folder = std::getenv("SB_STUCK_DIR");
  return folder != nullptr && stuck_now() && sb::test::descriptor_under(fd, folder);
}

void wait_while_stuck() {
  while (stuck_now()) usleep(10'000);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (under_stuck_folder(fd)) wait_while_stuck();
  return real(fd, data, size);
}

extern "C" int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  if (under_stuck_folder(fd)) wait_while_stuck();
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  if (under_stuck_folder(fd)) wait_while_stuck();
  return real(fd);
}

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
  static const auto real =
      next<int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**)>(
          "getaddrinfo");
  const char* stuck_host = std::getenv("SB_STUCK_HOST");
  if (node != nullptr && stuck_host != nullptr && std::strcmp(node, stuck_host) == 0) {
    wait_while_stuck();
  }
  return real(node, service, hints, result);
}
