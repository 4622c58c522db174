#include "trace_log.h"

#include <cstring>

#include "dos_calls.h"
#include "real_mode.h"

namespace sb::dos {

bool TraceLog::open(const char* path) {
  open_ = create_file(path, file_);
  return open_;
}

void TraceLog::add_line(const char* text, size_t length) {
  const InterruptsOff off;
  size_t& used = used_[filling_];
  if (used + length + 1 > buffer_bytes) {
    lost_lines_ = true;
    return;
  }
  std::memcpy(buffers_[filling_] + used, text, length);
  buffers_[filling_][used + length] = '\n';
  used += length + 1;
}

size_t TraceLog::room() const {
  const InterruptsOff off;
  return buffer_bytes - used_[filling_];
}

size_t TraceLog::mark() const {
  const InterruptsOff off;
  return used_[filling_];
}

void TraceLog::rewind(size_t mark) {
  const InterruptsOff off;
  if (mark < used_[filling_]) used_[filling_] = mark;
}

void TraceLog::write_out() {
  uint8_t full;
  {
    const InterruptsOff off;
    full = filling_;
    filling_ = static_cast<uint8_t>(1 - filling_);
  }
  if (used_[full] > 0 && open_ && !write_failed_) {
    write_failed_ = !write_file(file_, buffers_[full], static_cast<uint16_t>(used_[full]));
  }
  used_[full] = 0;
}

void TraceLog::close() {
  write_out();
  write_out();
  if (!open_) return;
  if (lost_lines_) {
    static constexpr char note[] = "#lost lines: the log buffer was full\n";
    write_file(file_, note, sizeof note - 1);
  }
  close_file(file_);
  open_ = false;
}

}  // namespace sb::dos
