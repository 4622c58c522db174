#include "dos_calls.h"

#include "real_mode.h"

extern "C" int32_t sb_dos_exec(const char* path, const void* parameter_block);

namespace sb::dos {
namespace {

// INT 21h with AX, BX, CX, DX in and AX out; true unless DOS set the carry flag.
bool dos_call(uint16_t& ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  bool failed;
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed), "+b"(bx), "+c"(cx), "+d"(dx) : : "memory");
  return !failed;
}

}  // namespace

FarPointer get_vector(uint8_t number) {
  FarPointer vector;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w1\n\tpopw %%es"
               : "=b"(vector.offset), "=r"(vector.segment)
               : "a"(uint16_t{0x3500} | number)
               : "memory");
  return vector;
}

void set_vector(uint8_t number, FarPointer handler) {
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(uint16_t{0x2500} | number), "d"(handler.offset), "r"(handler.segment)
               : "memory");
}

DosDate get_date() {
  uint16_t ax = 0x2A00;
  uint16_t cx;
  uint16_t dx;
  asm volatile("int $0x21" : "+a"(ax), "=c"(cx), "=d"(dx) : : "memory");
  return DosDate{cx, static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx),
                 static_cast<uint8_t>(ax)};
}

bool get_break_checking() {
  uint16_t ax = 0x3300;
  uint16_t dx = 0;
  asm volatile("int $0x21" : "+a"(ax), "+d"(dx) : : "memory");
  return (dx & 0xFF) != 0;
}

void set_break_checking(bool on) {
  uint16_t ax = 0x3301;
  dos_call(ax, 0, 0, on ? 1 : 0);
}

bool create_file(const char* path, uint16_t& handle) {
  uint16_t ax = 0x3C00;
  if (!dos_call(ax, 0, 0, offset_of(path))) return false;
  handle = ax;
  return true;
}

bool open_file_for_reading(const char* path, uint16_t& handle) {
  uint16_t ax = 0x3D00;
  if (!dos_call(ax, 0, 0, offset_of(path))) return false;
  handle = ax;
  return true;
}

int32_t read_file(uint16_t handle, void* buffer, uint16_t bytes) {
  uint16_t ax = 0x3F00;
  if (!dos_call(ax, handle, bytes, offset_of(buffer))) return -1;
  return ax;
}

bool rewind_file(uint16_t handle) {
  uint16_t ax = 0x4200;
  return dos_call(ax, handle, 0, 0);
}

bool write_file(uint16_t handle, const void* data, uint16_t bytes) {
  uint16_t ax = 0x4000;
  return dos_call(ax, handle, bytes, offset_of(data)) && ax == bytes;
}

void close_file(uint16_t handle) {
  uint16_t ax = 0x3E00;
  dos_call(ax, handle);
}

void write_text(uint16_t handle, const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  write_file(handle, text, length);
}

void command_tail(char* buffer, size_t size) {
  const uint16_t psp = own_segment();
  const uint8_t length = far_read8(psp, 0x80);
  size_t used = 0;
  for (uint8_t index = 0; index < length && used + 1 < size; ++index) {
    const char character = static_cast<char>(far_read8(psp, static_cast<uint16_t>(0x81 + index)));
    if (character == '\r') break;
    buffer[used++] = character;
  }
  buffer[used] = '\0';
}

const char* next_tail_word(char*& at) {
  while (*at == ' ') ++at;
  if (*at == '\0') return nullptr;
  const char* word = at;
  while (*at != '\0' && *at != ' ') ++at;
  if (*at == ' ') *at++ = '\0';
  return word;
}

uint16_t bios_read_key() {
  uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "memory");
  return ax;
}

bool bios_key_waiting() {
  uint16_t ax = 0x0100;
  bool none;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "memory");
  return !none;
}

bool bios_stuff_key(uint16_t key) {
  uint16_t ax = 0x0500;
  uint16_t cx = key;
  asm volatile("int $0x16" : "+a"(ax), "+c"(cx) : : "memory");
  return (ax & 0xFF) == 0;
}

VideoState get_video_state() {
  uint16_t ax = 0x0F00;
  uint16_t bx;
  asm volatile("int $0x10" : "+a"(ax), "=b"(bx) : : "memory");
  return VideoState{static_cast<uint8_t>(ax), static_cast<uint8_t>(ax >> 8),
                    static_cast<uint8_t>(bx >> 8)};
}

void set_video_mode(uint8_t mode) {
  uint16_t ax = mode;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax) : : "memory", "bx", "cx", "dx");
}

uint8_t attribute_at_cursor() {
  uint16_t ax = 0x0800;
  asm volatile("int $0x10" : "+a"(ax) : "b"(uint16_t{0}) : "memory");
  return static_cast<uint8_t>(ax >> 8);
}

uint16_t get_cursor_shape() {
  uint16_t ax = 0x0300;
  uint16_t cx;
  uint16_t dx;
  asm volatile("int $0x10" : "+a"(ax), "=c"(cx), "=d"(dx) : "b"(uint16_t{0}) : "memory");
  return cx;
}

void set_cursor_shape(uint16_t shape) {
  uint16_t ax = 0x0100;
  asm volatile("int $0x10" : "+a"(ax) : "c"(shape) : "memory");
}

void set_cursor_position(uint8_t column, uint8_t row) {
  uint16_t ax = 0x0200;
  asm volatile("int $0x10"
               : "+a"(ax)
               : "b"(uint16_t{0}), "d"(static_cast<uint16_t>(row << 8 | column))
               : "memory");
}

bool resize_own_memory(uint16_t paragraphs) {
  uint16_t ax = 0x4A00;
  bool failed;
  // ES holds the PSP's segment, which in a .COM file is the program's own.
  asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(paragraphs) : "memory");
  return !failed;
}

namespace {

struct ExecParameters {
  uint16_t environment = 0;  // 0: a copy of the parent's
  FarPointer command_tail;
  FarPointer first_fcb;
  FarPointer second_fcb;
};

}  // namespace

bool execute_program(const char* path, const char* tail) {
  // The tail as DOS wants it: a length byte, the text, a carriage return.
  static char tail_record[128];
  uint8_t length = 0;
  while (tail[length] != '\0' && length < 125) {
    tail_record[1 + length] = tail[length];
    ++length;
  }
  tail_record[0] = static_cast<char>(length);
  tail_record[1 + length] = '\r';
  static char empty_fcb[16];
  const uint16_t segment = own_segment();
  static ExecParameters parameters;
  parameters.command_tail = FarPointer{offset_of(tail_record), segment};
  parameters.first_fcb = FarPointer{offset_of(empty_fcb), segment};
  parameters.second_fcb = FarPointer{offset_of(empty_fcb), segment};
  return sb_dos_exec(path, &parameters) == 0;
}

uint8_t child_exit_code() {
  uint16_t ax = 0x4D00;
  dos_call(ax);
  return static_cast<uint8_t>(ax);
}

}  // namespace sb::dos
