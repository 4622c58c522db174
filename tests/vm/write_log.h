#pragma once
// The writes and flushes a guest gave its disk, as QEMU's blklogwrites driver logs them (the
// dm-log-writes format: a super block, then per entry a header sector and its data sectors), and
// the disk as a power cut would leave it on a disk with a write cache: every write before the
// last flush that completed, and of the writes after it only some.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sb::vm {

struct LoggedWrite {
  uint64_t offset = 0;  // bytes into the disk
  std::string data;
  bool flush = false;  // a flush (no data), or a write with a flush before it
  bool fua = false;    // a write that is durable as it completes
};

// Every complete entry of the log; a log cut short ends at its last whole entry.
std::vector<LoggedWrite> read_write_log(const std::string& path);

// Where the flushes are: the index of each entry that flushes.
std::vector<std::size_t> flush_points(const std::vector<LoggedWrite>& log);

// The disk image at a cut just before entry `end`: every write before the last flush before
// end, and of the writes between that flush and end each one with probability 1/2 (the FUA
// ones always), applied in order to a copy of the image the log started from.
void cut_image(const std::string& before, const std::vector<LoggedWrite>& log, std::size_t end,
               std::mt19937& random, const std::string& out);

}  // namespace sb::vm
