#include "dos_files.h"

#include <cstring>

#include "dos_calls.h"

namespace sb::dos {

bool FileLines::open(const char* path) { return open_file_for_reading(path, handle_); }

bool FileLines::next_byte(char& byte) {
  if (at_ == used_) {
    const int32_t count = read_file(handle_, buffer_, sizeof buffer_);
    if (count <= 0) return false;
    used_ = static_cast<size_t>(count);
    at_ = 0;
  }
  byte = buffer_[at_++];
  return true;
}

bool FileLines::next_line(Text& line) {
  size_t length = 0;
  char byte;
  bool any = false;
  while (next_byte(byte)) {
    any = true;
    if (byte == '\n') break;
    if (length < line_capacity) line_[length++] = byte;
  }
  line = Text(line_, length);
  return any;
}

void FileLines::rewind() {
  rewind_file(handle_);
  used_ = 0;
  at_ = 0;
}

bool FileSink::create(const char* path) { return create_file(path, handle_); }

void FileSink::write(Text text) {
  while (text.size > 0) {
    if (used_ == sizeof buffer_) flush();
    const size_t room = sizeof buffer_ - used_;
    const size_t part = text.size < room ? text.size : room;
    std::memcpy(buffer_ + used_, text.data, part);
    used_ += part;
    text = text.part(part);
  }
}

bool FileSink::flush() {
  if (used_ > 0 && !write_file(handle_, buffer_, static_cast<uint16_t>(used_))) failed_ = true;
  used_ = 0;
  return !failed_;
}

}  // namespace sb::dos
