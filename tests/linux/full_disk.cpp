// A full disk for one folder, loaded into a program with LD_PRELOAD, for the end-to-end tests
// on a machine where no small tmpfs can be mounted: while the file SB_FULL_DISK_WHILE exists,
// a write() to a file under SB_FULL_DISK_DIR fails with ENOSPC, as on a disk with no space
// left. SB_FULL_DISK_ROOM (bytes, 0 when unset) is the room the disk still has when it fills:
// the writes under the folder take it up, the one that passes it is cut short there, as a real
// disk cuts it, and the writes after it fail. Once the file is gone the disk has room again (and
// the next filling starts with SB_FULL_DISK_ROOM anew). Everything else goes to the system as
// usual.

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "descriptor_folder.h"

namespace {

std::atomic<long long> room_used{0};

bool full_now() {
  const char* full = std::getenv("SB_FULL_DISK_WHILE");
  if (full != nullptr && access(full, F_OK) == 0) return true;
  room_used = 0;
  return false;
}

bool under_full_folder(int fd) {
  const char* folder = std::getenv("SB_FULL_DISK_DIR");
  return folder != nullptr && full_now() && sb::test::descriptor_under(fd, folder);
}

long long room() {
  const char* text = std::getenv("SB_FULL_DISK_ROOM");
  return text != nullptr ? std::atoll(text) : 0;
}

}  // namespace

// Found by a test with dlsym, to know that the stand-in is loaded: the room the disk has left.
extern "C" long long sb_full_disk_room_left() { return room() - room_used; }

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real_write = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  if (under_full_folder(fd)) {
    const long long left = room() - room_used;
    if (left <= 0 || size == 0) {
      errno = ENOSPC;
      return size == 0 ? 0 : -1;
    }
    const size_t part = static_cast<size_t>(left) < size ? static_cast<size_t>(left) : size;
    const ssize_t written = real_write(fd, data, part);
    if (written > 0) room_used += written;
    return written;
  }
  return real_write(fd, data, size);
}
