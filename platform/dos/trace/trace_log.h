#pragma once
// The trace build's log: lines that both contexts add in memory, written to a DOS file by the
// main context alone (DOS cannot be called from the tick). Two buffers take turns: the tick adds
// to one while the main context writes out the other.

#include <cstddef>
#include <cstdint>

namespace sb::dos {

class TraceLog {
 public:
  // Each buffer holds a screen dump (10.4 KB) with room for a tick's lines (1 KB) besides.
  static constexpr size_t buffer_bytes = 12288;

  bool open(const char* path);
  // One line, its line end added; both contexts. A line that finds no room is dropped, and the
  // log's end says so.
  void add_line(const char* text, size_t length);
  // Room for this many bytes of lines in the buffer being filled, without writing anything.
  size_t room() const;
  // Where the buffer being filled ends, and going back there: lines added since are dropped.
  size_t mark() const;
  void rewind(size_t mark);
  // Main context: writes what the buffers hold to the file.
  void write_out();
  // Main context, last: writes everything, notes a lost line, closes the file.
  void close();

 private:
  char buffers_[2][buffer_bytes] = {};
  size_t used_[2] = {0, 0};
  uint8_t filling_ = 0;
  uint16_t file_ = 0;
  bool open_ = false;
  bool lost_lines_ = false;
  bool write_failed_ = false;
};

}  // namespace sb::dos
