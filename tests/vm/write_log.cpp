#include "write_log.h"

#include <fstream>

#include "virtual_pc.h"

namespace sb::vm {
namespace {

constexpr uint64_t log_magic = 0x6a736677736872ULL;
constexpr uint64_t flush_flag = 1 << 0;
constexpr uint64_t fua_flag = 1 << 1;
constexpr uint64_t discard_flag = 1 << 2;

uint64_t le64(const std::string& bytes, std::size_t at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

}  // namespace

std::vector<LoggedWrite> read_write_log(const std::string& path) {
  const std::string bytes = read_file(path);
  std::vector<LoggedWrite> log;
  if (bytes.size() < 28 || le64(bytes, 0) != log_magic) return log;
  const uint64_t sector = static_cast<uint32_t>(le64(bytes, 24));
  if (sector < 512 || sector > 65536) return log;
  // The super block's count is written only now and then: the entries are read to the end.
  for (std::size_t at = sector; at + sector <= bytes.size();) {
    const uint64_t first = le64(bytes, at);
    const uint64_t count = le64(bytes, at + 8);
    const uint64_t flags = le64(bytes, at + 16);
    const std::size_t data = at + sector;
    if (data + count * sector > bytes.size() || (flags & ~0xFULL) != 0) break;
    LoggedWrite entry;
    entry.offset = first * sector;
    entry.flush = (flags & flush_flag) != 0;
    entry.fua = (flags & fua_flag) != 0;
    if ((flags & discard_flag) == 0) entry.data = bytes.substr(data, count * sector);
    log.push_back(std::move(entry));
    at = data + count * sector;
  }
  return log;
}

std::vector<std::size_t> flush_points(const std::vector<LoggedWrite>& log) {
  std::vector<std::size_t> points;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].flush) points.push_back(i);
  }
  return points;
}

void cut_image(const std::string& before, const std::vector<LoggedWrite>& log, std::size_t end,
               std::mt19937& random, const std::string& out) {
  std::string image = read_file(before);
  std::size_t last_flush = 0;
  for (std::size_t i = 0; i < end && i < log.size(); ++i) {
    if (log[i].flush) last_flush = i;
  }
  std::bernoulli_distribution kept(0.5);
  for (std::size_t i = 0; i < end && i < log.size(); ++i) {
    const LoggedWrite& write = log[i];
    // A write with a flush before it: the flush covers what came before, not the write itself.
    const bool durable = i < last_flush || write.fua;
    if (!durable && !kept(random)) continue;
    if (write.offset + write.data.size() > image.size()) continue;
    image.replace(write.offset, write.data.size(), write.data);
  }
  write_file(out, image);
}

}  // namespace sb::vm
