// SBRUN.COM [/T] RESULT KEYS PROGRAM [ARGUMENTS]: runs PROGRAM once and stays resident while it
// runs, typing the keys listed in the file KEYS into the BIOS keyboard buffer at fixed timer
// counts. Afterwards it writes RESULT: the exit code, the timer ticks the run took, the keys
// typed and left unread, the Ctrl-C and Ctrl-Break deliveries (in all, and while the program had
// its tick hooked on INT 1Ch), and whether the program left the interrupt vectors as it found
// them. For the run, BREAK is ON and Ctrl-C and Ctrl-Break reach the program as MS-DOS delivers
// them (break_delivery.S).
//
// KEYS holds one key a line: the timer tick count after the start, a blank and the key, which is
// a single character, space, enter, F1 to F8, left, right, ctrl-c, ctrl-break, or 0xSSCC (scan
// code and character as INT 16h gives them). Lines starting with # are comments.
//
// With /T it also waits for a new second of the real-time clock before and after the run and
// writes the seconds and the BIOS ticks between those two moments.

#include <cstdint>

#include "dos_calls.h"
#include "pc_timer.h"
#include "real_mode.h"
#include "real_time_clock.h"
#include "runtime/key_table.h"
#include "text_builder.h"

extern "C" {
void sb_typist_int08_entry();
extern uint32_t sb_typist_previous_int08;
void sb_typist_tick();
void sb_break_int1b_entry();
void sb_break_int21_entry();
extern uint32_t sb_break_previous_int21;
extern uint8_t sb_break_watching;
extern uint8_t sb_break_checking;
extern uint16_t sb_break_deliveries;
extern uint16_t sb_break_deliveries_while_hooked;
extern uint32_t sb_break_unhooked_tick;
extern uint32_t sb_break_dos_handler;
extern char __image_paragraphs[];
}

namespace sb::dos {
namespace {

struct TimedKey {
  uint16_t tick;
  uint16_t key;  // scan code << 8 | character
  bool ctrl_break;
};

constexpr uint16_t max_keys = 256;
constinit TimedKey keys[max_keys];
constinit uint16_t key_count = 0;
constinit volatile uint16_t ticks_since_start = 0;
constinit volatile uint16_t next_key = 0;
constinit volatile uint16_t keys_lost = 0;
constinit volatile bool typing = false;

// The BIOS's key word for Ctrl-C, a key the programs take as a plain one; the named keys are the
// programs' own (runtime/key_table.h).
constexpr uint16_t ctrl_c_key = 0x2E03;

constexpr uint16_t bios_word(const NamedKey& key) {
  return static_cast<uint16_t>(key.scan_code << 8 | key.character);
}

constexpr uint8_t timer_interrupt = 0x08;
constexpr uint8_t ctrl_break_interrupt = 0x1B;
constexpr uint8_t user_tick_interrupt = 0x1C;
constexpr uint8_t dos_interrupt = 0x21;
constexpr uint8_t ctrl_c_interrupt = 0x23;
constexpr uint8_t watched_vectors[] = {timer_interrupt, ctrl_break_interrupt, user_tick_interrupt,
                                       ctrl_c_interrupt};

bool same_text(const char* a, const char* a_end, const char* b) {
  for (; a < a_end; ++a, ++b) {
    if (*b == '\0' || *a != *b) return false;
  }
  return *b == '\0';
}

bool parse_number(const char*& at, const char* end, uint32_t& value, uint32_t base) {
  const char* start = at;
  value = 0;
  for (; at < end; ++at) {
    const char c = *at;
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      break;
    }
    value = value * base + digit;
  }
  return at > start;
}

bool parse_key(const char* word, const char* end, TimedKey& key) {
  key.ctrl_break = false;
  if (end - word == 1) {
    key.key = static_cast<uint8_t>(*word);
    return true;
  }
  if (same_text(word, end, "ctrl-break")) {
    key.ctrl_break = true;
    key.key = 0x0000;  // what the BIOS puts into the buffer after INT 1Bh
    return true;
  }
  if (same_text(word, end, "ctrl-c")) {
    key.key = ctrl_c_key;
    return true;
  }
  for (const NamedKey& named : named_keys) {
    if (same_text(word, end, named.word)) {
      key.key = bios_word(named);
      return true;
    }
  }
  if (end - word > 2 && word[0] == '0' && word[1] == 'x') {
    const char* digits = word + 2;
    uint32_t value;
    if (parse_number(digits, end, value, 16) && digits == end && value <= 0xFFFF) {
      key.key = static_cast<uint16_t>(value);
      return true;
    }
  }
  return false;
}

// Reads the whole key file; false with a message for a line it does not understand.
bool read_keys(const char* path, TextBuilder& error) {
  static char file[8192];
  uint16_t handle;
  if (!open_file_for_reading(path, handle)) {
    error.text("cannot open the key file ").text(path);
    return false;
  }
  const int32_t length = read_file(handle, file, sizeof file);
  close_file(handle);
  if (length < 0 || length == static_cast<int32_t>(sizeof file)) {
    error.text("cannot read the key file whole: ").text(path);
    return false;
  }
  const char* at = file;
  const char* const end = file + length;
  uint16_t line = 0;
  while (at < end) {
    ++line;
    const char* line_end = at;
    while (line_end < end && *line_end != '\n' && *line_end != '\r') ++line_end;
    const char* cursor = at;
    while (cursor < line_end && *cursor == ' ') ++cursor;
    if (cursor < line_end && *cursor != '#') {
      uint32_t tick;
      TimedKey key{};
      const char* word = nullptr;
      const bool ok = parse_number(cursor, line_end, tick, 10) && tick <= 0xFFFF &&
                      cursor < line_end && *cursor == ' ' && key_count < max_keys;
      if (ok) {
        word = cursor + 1;
        const char* word_end = line_end;
        while (word_end > word && word_end[-1] == ' ') --word_end;
        key.tick = static_cast<uint16_t>(tick);
        if (parse_key(word, word_end, key) &&
            (key_count == 0 || key.tick >= keys[key_count - 1].tick)) {
          keys[key_count++] = key;
          cursor = line_end;
        } else {
          word = nullptr;
        }
      }
      if (word == nullptr) {
        error.text("key file line ").decimal(line).text(": expected \"TICK KEY\", ticks in order");
        return false;
      }
    }
    at = line_end;
    while (at < end && (*at == '\n' || *at == '\r')) ++at;
  }
  return true;
}

FarPointer as_far(uint32_t bits) {
  return FarPointer{static_cast<uint16_t>(bits), static_cast<uint16_t>(bits >> 16)};
}

uint32_t as_bits(FarPointer pointer) { return uint32_t{pointer.segment} << 16 | pointer.offset; }

FarPointer own_routine(void (*routine)()) { return FarPointer{offset_of(routine), own_segment()}; }

void write_vector(TextBuilder& out, FarPointer vector) {
  out.hex(vector.segment, 4).character(':').hex(vector.offset, 4);
}

int fail(const char* message) {
  write_text(standard_error, "SBRUN: ");
  write_text(standard_error, message);
  write_text(standard_error, "\r\nusage: SBRUN [/T] RESULT KEYS PROGRAM [ARGUMENTS]\r\n");
  return 2;
}

struct CommandLine {
  bool timed = false;
  const char* result_path = nullptr;
  const char* keys_path = nullptr;
  const char* program = nullptr;
  const char* arguments = nullptr;
};

bool read_command_line(char* tail, CommandLine& line) {
  char* cursor = tail;
  const char* word = next_tail_word(cursor);
  line.timed = word != nullptr && word[0] == '/' && word[1] == 'T' && word[2] == '\0';
  if (line.timed) word = next_tail_word(cursor);
  line.result_path = word;
  line.keys_path = next_tail_word(cursor);
  line.program = next_tail_word(cursor);
  while (*cursor == ' ') ++cursor;
  line.arguments = cursor;
  return line.program != nullptr;
}

// The vectors the runner watches, as they are now.
void read_vectors(FarPointer (&vectors)[sizeof watched_vectors]) {
  for (size_t index = 0; index < sizeof watched_vectors; ++index) {
    vectors[index] = get_vector(watched_vectors[index]);
  }
}

// The runner's hooks for the run: the key typist on INT 08h, and DOS's way with Ctrl-C and
// Ctrl-Break on INT 21h and 1Bh, BREAK ON.
void hook_for_run(const FarPointer (&before)[sizeof watched_vectors]) {
  set_break_checking(true);
  sb_break_checking = 1;
  sb_break_unhooked_tick = as_bits(before[2]);
  sb_break_dos_handler = as_bits(before[3]);
  sb_break_previous_int21 = as_bits(get_vector(dos_interrupt));
  set_vector(dos_interrupt, own_routine(&sb_break_int21_entry));
  set_vector(ctrl_break_interrupt, own_routine(&sb_break_int1b_entry));
  sb_typist_previous_int08 = as_bits(get_vector(timer_interrupt));
  set_vector(timer_interrupt, own_routine(&sb_typist_int08_entry));
}

// Every vector back as it was before the run, also those a faulty program left pointing into
// memory that DOS has taken back, so that the next run in the session still works.
void restore_vectors(const FarPointer (&before)[sizeof watched_vectors], bool break_checking) {
  {
    const InterruptsOff off;
    set_vector(timer_interrupt, as_far(sb_typist_previous_int08));
    set_vector(user_tick_interrupt, before[2]);
  }
  set_vector(ctrl_break_interrupt, before[1]);
  set_vector(ctrl_c_interrupt, before[3]);
  set_vector(dos_interrupt, as_far(sb_break_previous_int21));
  set_break_checking(break_checking);
}

// Writes what the program left: the runner's own hooks on INT 08h and 1Bh, the vectors from
// before on INT 1Ch and 23h. True when every one is as it should be.
bool report_vectors(TextBuilder& out, const FarPointer (&before)[sizeof watched_vectors]) {
  const FarPointer expected[] = {own_routine(&sb_typist_int08_entry),
                                 own_routine(&sb_break_int1b_entry), before[2], before[3]};
  FarPointer now[sizeof watched_vectors];
  read_vectors(now);
  bool kept = true;
  for (size_t index = 0; index < sizeof watched_vectors; ++index) {
    out.text("vector ").hex(watched_vectors[index], 2);
    if (now[index] == expected[index]) {
      out.text(" kept\r\n");
      continue;
    }
    kept = false;
    out.text(" changed to ");
    write_vector(out, now[index]);
    out.text("\r\n");
  }
  return kept;
}

// The real-time clock's second and the BIOS count at one moment.
struct ClockMark {
  uint32_t rtc_second = 0;
  uint32_t ticks = 0;
};

ClockMark next_rtc_second() {
  ClockMark mark;
  mark.rtc_second = wait_for_next_rtc_second(mark.ticks);
  return mark;
}

}  // namespace
}  // namespace sb::dos

extern "C" void sb_typist_tick() {
  using namespace sb::dos;
  if (!typing) return;
  const uint16_t tick = static_cast<uint16_t>(ticks_since_start + 1);
  ticks_since_start = tick;
  while (next_key < key_count && keys[next_key].tick <= tick) {
    const TimedKey& key = keys[next_key];
    if (key.ctrl_break) asm volatile("int $0x1B" : : : "memory");
    if (!bios_stuff_key(key.key)) keys_lost = static_cast<uint16_t>(keys_lost + 1);
    next_key = static_cast<uint16_t>(next_key + 1);
  }
}

extern "C" int dos_main() {
  using namespace sb::dos;
  static char tail[128];
  command_tail(tail, sizeof tail);
  CommandLine line;
  if (!read_command_line(tail, line)) return fail("RESULT, KEYS and PROGRAM are needed");
  static char message_buffer[128];
  TextBuilder message(message_buffer, sizeof message_buffer - 1);
  if (!read_keys(line.keys_path, message)) {
    message_buffer[message.size()] = '\0';
    return fail(message_buffer);
  }
  if (!resize_own_memory(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__image_paragraphs)))) {
    return fail("cannot free the memory that PROGRAM needs");
  }

  FarPointer before[sizeof watched_vectors];
  read_vectors(before);
  const bool break_checking_before = get_break_checking();
  hook_for_run(before);
  const ClockMark start = line.timed ? next_rtc_second() : ClockMark{};
  typing = true;
  sb_break_watching = 1;
  const bool started = execute_program(line.program, line.arguments);
  sb_break_watching = 0;
  typing = false;
  const ClockMark end = line.timed ? next_rtc_second() : ClockMark{};

  static char result_buffer[1024];
  TextBuilder out(result_buffer, sizeof result_buffer);
  out.text("program ").text(line.program).text("\r\n");
  if (!started) out.text("not started\r\n");
  out.text("exit ").decimal(started ? child_exit_code() : 0).text("\r\n");
  out.text("ticks ").decimal(ticks_since_start).text("\r\n");
  out.text("keys typed ").decimal(next_key).text(" of ").decimal(key_count).text("\r\n");
  out.text("keys lost ").decimal(keys_lost).text("\r\n");
  uint16_t unread = 0;
  for (; bios_key_waiting(); ++unread) bios_read_key();
  out.text("keys unread ").decimal(unread).text("\r\n");
  out.text("breaks delivered ").decimal(sb_break_deliveries).text("\r\n");
  out.text("breaks delivered while the tick was hooked ").decimal(sb_break_deliveries_while_hooked);
  out.text("\r\n");
  const bool vectors_kept = report_vectors(out, before);
  if (line.timed) {
    out.text("rtc seconds ").decimal((end.rtc_second + 86400 - start.rtc_second) % 86400);
    out.text("\r\nbios ticks ").decimal(end.ticks - start.ticks).text("\r\n");
  }
  restore_vectors(before, break_checking_before);
  uint16_t handle;
  if (!create_file(line.result_path, handle) ||
      !write_file(handle, out.data(), static_cast<uint16_t>(out.size()))) {
    return fail("cannot write the result file");
  }
  close_file(handle);
  return vectors_kept ? 0 : 1;
}
