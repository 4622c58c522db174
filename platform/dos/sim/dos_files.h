#pragma once
// The simulator's script and text on MS-DOS: a script file read line by line and a file written,
// each through DOS file calls and a buffer of its own.

#include <cstddef>
#include <cstdint>

#include "script.h"
#include "text_io.h"

namespace sb::dos {

// The lines of a script file. A line longer than the simulator takes comes whole up to
// line_capacity characters, which is enough for the simulator to refuse it.
class FileLines final : public LineSource {
 public:
  static constexpr size_t line_capacity = 2 * max_script_line;

  bool open(const char* path);
  bool next_line(Text& line) override;
  void rewind() override;

 private:
  // The next byte of the file; false at its end.
  bool next_byte(char& byte);

  uint16_t handle_ = 0;
  char buffer_[2048] = {};
  size_t used_ = 0;
  size_t at_ = 0;
  char line_[line_capacity] = {};
};

// Text written to a file, or to a handle that is open already (standard error).
class FileSink final : public TextSink {
 public:
  bool create(const char* path);
  void use_handle(uint16_t handle) { handle_ = handle; }
  void write(Text text) override;
  // Writes what the buffer holds; false if a write failed, now or before.
  bool flush();

 private:
  uint16_t handle_ = 0;
  // 2 KiB: SBSIM.COM holds two of these, the script's buffers, the simulator and the program in
  // one 64 KB segment, so every KiB here is room the core may grow into.
  char buffer_[2048] = {};
  size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace sb::dos
