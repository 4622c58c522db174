#include "script.h"

#include "runtime/key_table.h"

namespace sb {
namespace {

// The words of a line, split at blanks and tabs.
class Tokens {
 public:
  explicit Tokens(Text line) : line_(line) {}

  bool next(Text& token) {
    while (at_ < line_.size && is_blank(line_[at_])) ++at_;
    if (at_ == line_.size) return false;
    const size_t start = at_;
    while (at_ < line_.size && !is_blank(line_[at_])) ++at_;
    token = line_.part(start, at_ - start);
    return true;
  }

  // The number of words left.
  size_t count() const {
    Tokens rest = *this;
    size_t words = 0;
    for (Text token; rest.next(token);) ++words;
    return words;
  }

 private:
  static bool is_blank(char c) { return c == ' ' || c == '\t'; }

  Text line_;
  size_t at_ = 0;
};

struct DumpName {
  Text name;
  EventKind kind;
};

constexpr DumpName dump_names[] = {{"board", EventKind::dump_board},
                                   {"screen", EventKind::dump_screen},
                                   {"attrs", EventKind::dump_attrs},
                                   {"state", EventKind::dump_state}};

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// A decimal or 0x-hex number no greater than max.
bool parse_number(Text text, uint32_t max, uint32_t& value) {
  uint32_t base = 10;
  if (text.size > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text = text.part(2);
    base = 16;
  }
  if (text.empty()) return false;
  uint32_t number = 0;
  for (size_t index = 0; index < text.size; ++index) {
    const int digit = digit_value(text[index]);
    if (digit >= static_cast<int>(base)) return false;
    const auto unsigned_digit = static_cast<uint32_t>(digit);
    if (unsigned_digit > max || number > (max - unsigned_digit) / base) return false;  // above max
    number = number * base + unsigned_digit;
  }
  value = number;
  return true;
}

// A field of one or two decimal digits no greater than max.
bool parse_clock_field(Text text, uint16_t max, uint16_t& value) {
  if (text.empty() || text.size > 2) return false;
  for (size_t index = 0; index < text.size; ++index) {
    if (text[index] < '0' || text[index] > '9') return false;
  }
  uint32_t number = 0;
  if (!parse_number(text, max, number)) return false;
  value = static_cast<uint16_t>(number);
  return true;
}

// HH:MM:SS.hh
bool parse_time(Text text, WallTime& time) {
  const size_t first = text.find(':');
  const size_t second = first == Text::npos ? Text::npos : text.find(':', first + 1);
  const size_t point = text.find('.');
  if (first == Text::npos || second == Text::npos || point == Text::npos || point < second) {
    return false;
  }
  WallTime parsed;
  if (!parse_clock_field(text.part(0, first), 23, parsed.hour) ||
      !parse_clock_field(text.part(first + 1, second - first - 1), 59, parsed.minute) ||
      !parse_clock_field(text.part(second + 1, point - second - 1), 59, parsed.second) ||
      !parse_clock_field(text.part(point + 1), 99, parsed.hundredths)) {
    return false;
  }
  time = parsed;
  return true;
}

void add_key(ScriptEvent& event, uint8_t byte) {
  if (event.key_count < max_script_line) event.keys[event.key_count++] = byte;
}

// One key token: a single character stands for itself; longer ones are names or numbers.
bool parse_key(Text token, ScriptEvent& event) {
  if (token.size == 1) {
    const auto character = static_cast<unsigned char>(token[0]);
    if (character < 0x21 || character > 0x7E) return false;
    add_key(event, character);
    return true;
  }
  for (const NamedKey& named : named_keys) {
    if (Text(named.word) == token) {
      add_key(event, named.character);
      if (named.extended()) add_key(event, named.scan_code);
      return true;
    }
  }
  uint32_t value = 0;
  if (!parse_number(token, 0xFF, value)) return false;
  add_key(event, static_cast<uint8_t>(value));
  return true;
}

LineKind refuse(ScriptError& error, ScriptErrorKind kind, Text name = {}, Text token = {},
                uint32_t max = 0) {
  error = ScriptError{kind, name, token, max};
  return LineKind::malformed;
}

// Fills event from the words after the event's name.
LineKind parse_arguments(Text name, Tokens words, ScriptEvent& event, ScriptError& error) {
  const size_t arguments = words.count();
  Text first;
  Text second;
  Tokens arguments_read = words;
  arguments_read.next(first);
  arguments_read.next(second);
  auto byte_argument = [&](EventKind kind, uint32_t max) {
    event.kind = kind;
    uint32_t value = 0;
    if (arguments != 1 || !parse_number(first, max, value)) {
      return refuse(error, ScriptErrorKind::number, name, {}, max);
    }
    event.value = static_cast<uint8_t>(value);
    return LineKind::event;
  };
  if (name == "date") {
    event.kind = EventKind::date;
    if (arguments == 4) {
      Text day_text;
      Text weekday_text;
      arguments_read.next(day_text);
      arguments_read.next(weekday_text);
      uint32_t year = 0;
      uint32_t month = 0;
      uint32_t day = 0;
      uint32_t weekday = 0;
      if (parse_number(first, 0xFFFF, year) && parse_number(second, 12, month) && month >= 1 &&
          parse_number(day_text, 31, day) && day >= 1 && parse_number(weekday_text, 6, weekday)) {
        event.date = CalendarDate{static_cast<uint16_t>(year), static_cast<uint16_t>(month),
                                  static_cast<uint16_t>(day), static_cast<uint16_t>(weekday)};
        return LineKind::event;
      }
    }
    return refuse(error, ScriptErrorKind::date);
  }
  if (name == "tick" && (first == "after" || second == "after")) {
    // A tick placed while the main context runs: [HH:MM:SS.hh] after N.
    event.kind = EventKind::tick;
    event.placed = true;
    Text count = second;
    if (first != "after") {
      Text third;
      arguments_read.next(third);
      count = third;
      if (arguments != 3 || second != "after" || !parse_time(first, event.time)) {
        return refuse(error, ScriptErrorKind::placed_tick);
      }
      event.sets_time = true;
    } else if (arguments != 2) {
      return refuse(error, ScriptErrorKind::placed_tick);
    }
    if (!parse_number(count, 0xFFFFFFFF, event.after)) {
      return refuse(error, ScriptErrorKind::placed_tick);
    }
    return LineKind::event;
  }
  if (name == "time" || name == "tick") {
    event.kind = name == "time" ? EventKind::time : EventKind::tick;
    if (event.kind == EventKind::tick && arguments == 0) return LineKind::event;
    if (arguments != 1 || !parse_time(first, event.time)) {
      return refuse(error, ScriptErrorKind::time, name);
    }
    event.sets_time = true;
    return LineKind::event;
  }
  if (name == "ticks") {
    event.kind = EventKind::ticks;
    if (arguments != 2 || !parse_number(first, 100'000'000, event.count) ||
        !parse_number(second, 8'640'000, event.step)) {
      return refuse(error, ScriptErrorKind::ticks);
    }
    return LineKind::event;
  }
  if (name == "key") {
    event.kind = EventKind::key;
    if (arguments == 0) return refuse(error, ScriptErrorKind::no_keys);
    for (Text token; words.next(token);) {
      if (!parse_key(token, event)) return refuse(error, ScriptErrorKind::unknown_key, {}, token);
    }
    return LineKind::event;
  }
  if (name == "buttons") return byte_argument(EventKind::buttons, 15);
  if (name == "status" && arguments > 1) {
    // One byte for each read of a tick, in their order; "after N" places the line as a tick
    // is placed.
    event.kind = EventKind::status;
    size_t bytes = arguments;
    for (Text token; words.next(token);) {
      if (token == "after" && size_t{event.read_count} + 2 == arguments) {
        Text count;
        words.next(count);
        if (!parse_number(count, 0xFFFFFFFF, event.after)) break;
        event.placed = true;
        bytes -= 2;
        break;
      }
      uint32_t value = 0;
      if (event.read_count == max_status_reads || !parse_number(token, 0xFF, value)) break;
      event.reads[event.read_count++] = static_cast<uint8_t>(value);
    }
    if (bytes == 0 || event.read_count != bytes) {
      return refuse(error, ScriptErrorKind::status_reads);
    }
    event.value = event.reads[0];
    return LineKind::event;
  }
  if (name == "status") {
    const LineKind kind = byte_argument(EventKind::status, 0xFF);
    event.reads[0] = event.value;
    event.read_count = 1;
    return kind;
  }
  if (name == "undo") {
    event.kind = EventKind::undo_on;
    if (arguments != 1 || first != "on") return refuse(error, ScriptErrorKind::undo);
    return LineKind::event;
  }
  if (name == "field") {
    event.kind = EventKind::field;
    uint32_t magnitude = 0;
    const bool negative = second.size > 1 && second[0] == '-';
    if (arguments != 2 || first.size > max_field_name ||
        !parse_number(negative ? second.part(1) : second, 0x7FFFFFFF, magnitude)) {
      return refuse(error, ScriptErrorKind::field);
    }
    for (size_t index = 0; index < first.size; ++index) event.field_name[index] = first[index];
    event.field_name[first.size] = '\0';
    event.field_value =
        negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
    return LineKind::event;
  }
  if (name == "keypad") return byte_argument(EventKind::keypad, 0xFF);
  if (name == "dump") {
    for (const DumpName& dump : dump_names) {
      if (arguments == 1 && first == dump.name) {
        event.kind = dump.kind;
        return LineKind::event;
      }
    }
    return refuse(error, ScriptErrorKind::dump);
  }
  return refuse(error, ScriptErrorKind::unknown_event, name);
}

}  // namespace

LineKind parse_script_line(Text line, ScriptEvent& event, ScriptError& error) {
  if (line.size > max_script_line) return refuse(error, ScriptErrorKind::too_long);
  if (!line.empty() && line[line.size - 1] == '\r') line = line.part(0, line.size - 1);
  Tokens words(line);
  Text name;
  if (!words.next(name) || name[0] == '#') return LineKind::nothing;
  event = ScriptEvent{};
  return parse_arguments(name, words, event, error);
}

void write_script_error(TextWriter& out, const ScriptError& error) {
  switch (error.kind) {
    case ScriptErrorKind::none: return;
    case ScriptErrorKind::too_long:
      out << "longer than " << static_cast<uint32_t>(max_script_line) << " characters";
      return;
    case ScriptErrorKind::date:
      out << "date takes Y M D W (month 1..12, day 1..31, weekday 0..6)";
      return;
    case ScriptErrorKind::time: out << error.name << " takes a time HH:MM:SS.hh"; return;
    case ScriptErrorKind::placed_tick:
      out << "tick takes [HH:MM:SS.hh] after N (the main context's platform calls)";
      return;
    case ScriptErrorKind::status_reads:
      out << "status takes one to " << static_cast<uint32_t>(max_status_reads)
          << " numbers 0..255 [after N]";
      return;
    case ScriptErrorKind::undo: out << "undo takes on"; return;
    case ScriptErrorKind::field:
      out << "field takes NAME VALUE (a field of the match record and a whole number)";
      return;
    case ScriptErrorKind::ticks:
      out << "ticks takes N STEP (a count and hundredths per tick)";
      return;
    case ScriptErrorKind::no_keys: out << "key takes one or more keys"; return;
    case ScriptErrorKind::unknown_key: out << "unknown key \"" << error.token << "\""; return;
    case ScriptErrorKind::number: out << error.name << " takes one number 0.." << error.max; return;
    case ScriptErrorKind::dump: out << "dump takes board, screen, attrs or state"; return;
    case ScriptErrorKind::unknown_event: out << "unknown event \"" << error.name << "\""; return;
  }
}

}  // namespace sb
