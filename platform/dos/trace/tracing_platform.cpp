#include "tracing_platform.h"

#include "real_mode.h"
#include "text_builder.h"
#include "text_screen.h"

namespace sb::dos {
namespace {

constexpr size_t line_bytes = 256;

// A line built on the stack and added to the log in one piece.
class LogLine {
 public:
  explicit LogLine(TraceLog& log) : log_(log), text_(buffer_, sizeof buffer_) {}
  ~LogLine() { log_.add_line(text_.data(), text_.size()); }
  LogLine(const LogLine&) = delete;
  LogLine& operator=(const LogLine&) = delete;
  TextBuilder& text() { return text_; }

 private:
  TraceLog& log_;
  char buffer_[line_bytes];
  TextBuilder text_;
};

void two_digits(TextBuilder& text, uint16_t value) {
  text.character(static_cast<char>('0' + value / 10 % 10))
      .character(static_cast<char>('0' + value % 10));
}

// The longest screen dump: 25 rows of 80 three-byte characters and 25 rows of attributes.
constexpr size_t screen_dump_bytes = 25 * (8 + 80 * 3 + 2) + 25 * (6 + 160 + 1);
static_assert(TraceLog::buffer_bytes >= screen_dump_bytes + 1024 + line_bytes);

// Whether the interrupt controller holds a timer interrupt that the processor has not taken.
bool timer_interrupt_pending() {
  out_byte(0x20, 0x0A);  // the next read of port 0x20 gives the interrupt request register
  return (in_byte(0x20) & 0x01) != 0;
}

}  // namespace

void TracingPlatform::begin(bool has_console) {
  has_console_ = has_console;
  for (uint16_t code = 0; code < 256; ++code) {
    char utf8[4];
    const char* end = append_utf8(cp437_to_unicode(static_cast<uint8_t>(code)), utf8);
    Utf8Character& character = utf8_characters_[code];
    character.length = static_cast<uint8_t>(end - utf8);
    for (uint8_t index = 0; index < character.length; ++index) character.bytes[index] = utf8[index];
  }
  dos_.begin(has_console);
}

void TracingPlatform::log_port(char port, uint8_t value) {
  LogLine line(log_);
  line.text().character(port).character(' ').hex(value, 2);
}

void TracingPlatform::write_data_port(uint8_t value) {
  dos_.write_data_port(value);
  log_port('D', value);
}

void TracingPlatform::write_control_port(uint8_t value) {
  dos_.write_control_port(value);
  log_port('C', value);
}

uint8_t TracingPlatform::read_status_port() {
  const uint8_t status = dos_.read_status_port();
  log_port('S', status);
  return status;
}

WallTime TracingPlatform::read_wall_clock() {
  const WallTime time = dos_.read_wall_clock();
  LogLine line(log_);
  TextBuilder& text = line.text().text("#time ");
  two_digits(text, time.hour);
  text.character(':');
  two_digits(text, time.minute);
  text.character(':');
  two_digits(text, time.second);
  text.character('.');
  two_digits(text, time.hundredths);
  return time;
}

CalendarDate TracingPlatform::read_date() {
  const CalendarDate date = dos_.read_date();
  LogLine line(log_);
  line.text().text("#date ").decimal(date.year).character(' ').decimal(date.month).character(' ');
  line.text().decimal(date.day).character(' ').decimal(date.weekday);
  return date;
}

TickHandler TracingPlatform::read_tick_handler() {
  saved_ = dos_.read_tick_handler();
  LogLine(log_).text().text("hook saved");
  return saved_;
}

void TracingPlatform::install_tick_handler(TickHandler handler) {
  if (handler == saved_) {
    dos_.install_tick_handler(handler);
    LogLine(log_).text().text("hook restored");
    return;
  }
  program_tick_ = handler;
  LogLine(log_).text().text("hook installed");
  dos_.install_tick_handler(TickHandler{&traced_tick, this});
}

void TracingPlatform::traced_tick(void* context) {
  auto& self = *static_cast<TracingPlatform*>(context);
  LogLine(self.log_).text().text("tick ").decimal(++self.ticks_);
  if (!self.waiting_for_key_) LogLine(self.log_).text().text("#busy");
  self.program_tick_();
}

void TracingPlatform::clear_screen() {
  dos_.clear_screen();
  LogLine(log_).text().text("cls");
}

void TracingPlatform::log_screen() {
  // Each key waits for this, so it is written for speed: the cells copied out in one pass, each
  // line built with plain stores.
  static uint16_t cells[console_rows * console_columns];
  static char line[line_bytes];
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  TextConsole::copy_cells(cells);
  const uint16_t* cell = cells;
  for (uint8_t row = 0; row < console_rows; ++row) {
    char* out = line;
    for (const char* prefix = "screen |"; *prefix != '\0'; ++prefix) *out++ = *prefix;
    for (uint8_t column = 0; column < console_columns; ++column, ++cell) {
      const Utf8Character& character = utf8_characters_[*cell & 0xFF];
      for (uint8_t index = 0; index < character.length; ++index) *out++ = character.bytes[index];
    }
    *out++ = '|';
    log_.add_line(line, static_cast<size_t>(out - line));
  }
  cell = cells;
  for (uint8_t row = 0; row < console_rows; ++row) {
    char* out = line;
    for (const char* prefix = "attrs "; *prefix != '\0'; ++prefix) *out++ = *prefix;
    for (uint8_t column = 0; column < console_columns; ++column, ++cell) {
      *out++ = hex_digits[*cell >> 12];
      *out++ = hex_digits[*cell >> 8 & 0x0F];
    }
    log_.add_line(line, static_cast<size_t>(out - line));
  }
}

uint8_t TracingPlatform::read_key() {
  waiting_for_key_ = true;
  while (!dos_.key_waiting()) {
    log_.write_out();
    wait_for_interrupt();
  }
  const uint8_t key = dos_.read_key();
  // The screen as the key found it, then the key. A timer interrupt that came meanwhile waits
  // behind the interrupts-off section; its tick then runs first and the screen is taken again,
  // so that no tick falls between the screen, the key and the program's next key wait.
  for (;;) {
    if (log_.room() < screen_dump_bytes + line_bytes) log_.write_out();
    const InterruptsOff off;
    const size_t before_screen = log_.mark();
    if (has_console_) log_screen();
    if (!timer_interrupt_pending()) {
      LogLine(log_).text().text("#key ").hex(key, 2);
      waiting_for_key_ = false;
      return key;
    }
    log_.rewind(before_screen);
  }
}

void TracingPlatform::speaker_on(uint16_t frequency_hz) {
  dos_.speaker_on(frequency_hz);
  LogLine(log_).text().text("spk ").decimal(frequency_hz);
}

void TracingPlatform::speaker_off() {
  dos_.speaker_off();
  LogLine(log_).text().text("spk off");
}

void TracingPlatform::wait_milliseconds(uint16_t milliseconds) {
  LogLine(log_).text().text("wait ").decimal(milliseconds);
}

void TracingPlatform::end_program(int exit_code) {
  LogLine(log_).text().text("exit ").decimal_signed(exit_code);
  dos_.end_program(exit_code);
  log_.close();
}

}  // namespace sb::dos
