// A file system without RENAME_NOREPLACE (NTFS through ntfs-3g, NFS, CIFS), loaded into a test
// or a program with LD_PRELOAD: renameat2 with that flag fails with EINVAL, as it does there.
// With SB_NO_HARD_LINKS set, link() fails with EPERM too, as on FAT. Everything else goes to the
// system as usual.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
                         unsigned int flags) {
  using Rename = int (*)(int, const char*, int, const char*, unsigned int);
  static const Rename real_rename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
  if ((flags & RENAME_NOREPLACE) != 0) {
    errno = EINVAL;
    return -1;
  }
  return real_rename(old_dir, old_path, new_dir, new_path, flags);
}

extern "C" int link(const char* old_path, const char* new_path) {
  using Link = int (*)(const char*, const char*);
  static const Link real_link = reinterpret_cast<Link>(dlsym(RTLD_NEXT, "link"));
  if (std::getenv("SB_NO_HARD_LINKS") != nullptr) {
    errno = EPERM;
    return -1;
  }
  return real_link(old_path, new_path);
}
