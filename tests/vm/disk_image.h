#pragma once
// The guest's own disk, looked at from the host between two boots with e2fsprogs: an ext4
// image made afresh, its journal replayed and the file system checked as the next boot finds
// it, a file read out of it.

#include <string>
#include <vector>

namespace sb::vm {

struct CommandRun {
  int status = -1;
  std::string out;  // standard output; standard error goes to err
  std::string err;
};

// Runs a program with its arguments, no shell between.
CommandRun run_command(const std::vector<std::string>& argv);

// A fresh ext4 file system of size_mb in path; false if mkfs.ext4 failed.
bool make_ext4(const std::string& path, int size_mb);

struct FsCheck {
  bool clean = false;
  std::string report;  // what e2fsck said
};
// Replays the journal, as a mount does, then checks the whole file system without changing it.
FsCheck replay_journal_and_check(const std::string& image);

// A file's bytes out of the image; nullopt-like empty with found false if it is not there.
struct ImageFile {
  bool found = false;
  std::string bytes;
};
ImageFile read_from_image(const std::string& image, const std::string& path);

}  // namespace sb::vm
