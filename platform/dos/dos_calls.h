#pragma once
// The MS-DOS and BIOS services the programs and the tools use, each as one small function. None
// of them may be called from the timer tick: DOS is not re-entrant, and the main context can be
// inside DOS when the tick comes.

#include <cstddef>
#include <cstdint>

namespace sb::dos {

struct FarPointer {
  uint16_t offset = 0;
  uint16_t segment = 0;
  friend bool operator==(const FarPointer&, const FarPointer&) = default;
};

// Interrupt vectors, through INT 21h functions 35h and 25h.
FarPointer get_vector(uint8_t number);
void set_vector(uint8_t number, FarPointer handler);

struct DosDate {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t weekday;  // 0 = Sunday
};
DosDate get_date();

// The BREAK setting: whether DOS looks for Ctrl-C on every call or on character I/O only.
bool get_break_checking();
void set_break_checking(bool on);

// File handles. Every call returns false (or a negative count) on failure.
inline constexpr uint16_t standard_output = 1;
inline constexpr uint16_t standard_error = 2;
bool create_file(const char* path, uint16_t& handle);
bool open_file_for_reading(const char* path, uint16_t& handle);
int32_t read_file(uint16_t handle, void* buffer, uint16_t bytes);
// Back to the file's first byte.
bool rewind_file(uint16_t handle);
bool write_file(uint16_t handle, const void* data, uint16_t bytes);
void close_file(uint16_t handle);
void write_text(uint16_t handle, const char* text);

// The command tail from the PSP, NUL-terminated in buffer (at most 127 characters).
void command_tail(char* buffer, size_t size);
// Splits the next blank-separated word off a command tail, NUL-terminating it in place; null
// when the tail has no more words.
const char* next_tail_word(char*& at);

// BIOS keyboard (INT 16h): the next key as scan code << 8 | character, waiting for one; whether
// one is waiting; and putting one into the keyboard buffer as if it had been typed.
uint16_t bios_read_key();
bool bios_key_waiting();
bool bios_stuff_key(uint16_t key);

// BIOS video (INT 10h).
struct VideoState {
  uint8_t mode;
  uint8_t columns;
  uint8_t page;
};
VideoState get_video_state();
void set_video_mode(uint8_t mode);
uint8_t attribute_at_cursor();
uint16_t get_cursor_shape();
void set_cursor_shape(uint16_t shape);
void set_cursor_position(uint8_t column, uint8_t row);  // 0-based

// Memory and programs, for the tools that run another program.
bool resize_own_memory(uint16_t paragraphs);
bool execute_program(const char* path, const char* command_tail);
uint8_t child_exit_code();

}  // namespace sb::dos
