#include "script.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>

namespace sb {
namespace {

using Tokens = std::vector<std::string_view>;

struct NamedKey {
  std::string_view name;
  std::vector<uint8_t> bytes;
};

// Keys without a character arrive as 0 and then their scan code.
const NamedKey named_keys[] = {
    {"space", {0x20}},    {"enter", {0x0D}},    {"F1", {0x00, 0x3B}},   {"F2", {0x00, 0x3C}},
    {"F3", {0x00, 0x3D}}, {"F4", {0x00, 0x3E}}, {"F5", {0x00, 0x3F}},   {"F6", {0x00, 0x40}},
    {"F7", {0x00, 0x41}}, {"F8", {0x00, 0x42}}, {"left", {0x00, 0x4B}}, {"right", {0x00, 0x4D}},
};

struct DumpName {
  std::string_view name;
  EventKind kind;
};

const DumpName dump_names[] = {{"board", EventKind::dump_board},
                               {"screen", EventKind::dump_screen},
                               {"attrs", EventKind::dump_attrs},
                               {"state", EventKind::dump_state}};

Tokens split(std::string_view line) {
  Tokens tokens;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    const size_t end = line.find_first_of(" \t", at);
    tokens.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return tokens;
}

// A decimal or 0x-hex number no greater than max.
std::optional<uint32_t> parse_number(std::string_view text, uint32_t max) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc{} || end != text.data() + text.size() || value > max) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// A field of one or two decimal digits no greater than max.
std::optional<uint16_t> parse_clock_field(std::string_view text, uint16_t max) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  if (text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const auto value = parse_number(text, max);
  if (!value) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

// HH:MM:SS.hh
std::optional<WallTime> parse_time(std::string_view text) {
  const size_t first = text.find(':');
  const size_t second = text.find(':', first == std::string_view::npos ? first : first + 1);
  const size_t point = text.find('.');
  if (first == std::string_view::npos || second == std::string_view::npos ||
      point == std::string_view::npos || point < second) {
    return std::nullopt;
  }
  const auto hour = parse_clock_field(text.substr(0, first), 23);
  const auto minute = parse_clock_field(text.substr(first + 1, second - first - 1), 59);
  const auto seconds = parse_clock_field(text.substr(second + 1, point - second - 1), 59);
  const auto hundredths = parse_clock_field(text.substr(point + 1), 99);
  if (!hour || !minute || !seconds || !hundredths) return std::nullopt;
  return WallTime{*hour, *minute, *seconds, *hundredths};
}

// One key token: a single character stands for itself; longer ones are names or numbers.
bool parse_key(std::string_view token, std::vector<uint8_t>& keys) {
  if (token.size() == 1) {
    const auto character = static_cast<unsigned char>(token[0]);
    if (character < 0x21 || character > 0x7E) return false;
    keys.push_back(character);
    return true;
  }
  for (const NamedKey& named : named_keys) {
    if (named.name == token) {
      keys.insert(keys.end(), named.bytes.begin(), named.bytes.end());
      return true;
    }
  }
  const auto value = parse_number(token, 0xFF);
  if (!value) return false;
  keys.push_back(static_cast<uint8_t>(*value));
  return true;
}

// Fills event from the tokens after the event name; the error text when they do not fit.
std::string parse_arguments(const Tokens& tokens, ScriptEvent& event) {
  const std::string_view name = tokens[0];
  const size_t arguments = tokens.size() - 1;
  auto byte_argument = [&](EventKind kind, uint32_t max) -> std::string {
    event.kind = kind;
    const auto value = arguments == 1 ? parse_number(tokens[1], max) : std::nullopt;
    if (!value) return std::string(name) + " takes one number 0.." + std::to_string(max);
    event.value = static_cast<uint8_t>(*value);
    return {};
  };
  if (name == "date") {
    event.kind = EventKind::date;
    if (arguments == 4) {
      const auto year = parse_number(tokens[1], 0xFFFF);
      const auto month = parse_number(tokens[2], 12);
      const auto day = parse_number(tokens[3], 31);
      const auto weekday = parse_number(tokens[4], 6);
      if (year && month && *month >= 1 && day && *day >= 1 && weekday) {
        event.date = CalendarDate{static_cast<uint16_t>(*year), static_cast<uint16_t>(*month),
                                  static_cast<uint16_t>(*day), static_cast<uint16_t>(*weekday)};
        return {};
      }
    }
    return "date takes Y M D W (month 1..12, day 1..31, weekday 0..6)";
  }
  if (name == "time" || name == "tick") {
    event.kind = name == "time" ? EventKind::time : EventKind::tick;
    if (event.kind == EventKind::tick && arguments == 0) return {};
    const auto time = arguments == 1 ? parse_time(tokens[1]) : std::nullopt;
    if (!time) return std::string(name) + " takes a time HH:MM:SS.hh";
    event.time = *time;
    event.sets_time = true;
    return {};
  }
  if (name == "ticks") {
    event.kind = EventKind::ticks;
    const auto count = arguments == 2 ? parse_number(tokens[1], 100'000'000) : std::nullopt;
    const auto step = arguments == 2 ? parse_number(tokens[2], 8'640'000) : std::nullopt;
    if (!count || !step) return "ticks takes N STEP (a count and hundredths per tick)";
    event.count = *count;
    event.step = *step;
    return {};
  }
  if (name == "key") {
    event.kind = EventKind::key;
    if (arguments == 0) return "key takes one or more keys";
    for (size_t index = 1; index < tokens.size(); ++index) {
      if (!parse_key(tokens[index], event.keys)) {
        return "unknown key \"" + std::string(tokens[index]) + "\"";
      }
    }
    return {};
  }
  if (name == "buttons") return byte_argument(EventKind::buttons, 15);
  if (name == "status") return byte_argument(EventKind::status, 0xFF);
  if (name == "keypad") return byte_argument(EventKind::keypad, 0xFF);
  if (name == "dump") {
    for (const DumpName& dump : dump_names) {
      if (arguments == 1 && tokens[1] == dump.name) {
        event.kind = dump.kind;
        return {};
      }
    }
    return "dump takes board, screen, attrs or state";
  }
  return "unknown event \"" + std::string(name) + "\"";
}

}  // namespace

const char* const script_event_summary =
    "  date Y M D W          the date the platform reports (W: 0 = Sunday)\n"
    "  time HH:MM:SS.hh      the wall clock that later reads return\n"
    "  tick [HH:MM:SS.hh]    optionally set the wall clock, then fire one timer tick\n"
    "  ticks N STEP          N times: advance the wall clock by STEP hundredths, fire a tick\n"
    "  key K ...             queue keys and let the program run until it waits for one:\n"
    "                        a character, a decimal or 0x-hex byte, space, enter, F1..F8,\n"
    "                        left, right\n"
    "  buttons V             the push buttons, so that the input lines read V (0..15)\n"
    "  status B              the status port reads the raw byte B from now on\n"
    "  keypad B              a keypad scan reads the byte B from now on\n"
    "  dump board            the segment byte of every position, position 1 first\n"
    "  dump screen           the 25 rows of the screen\n"
    "  dump attrs            the attribute bytes of the 25 rows\n"
    "  dump state            every field of the match record\n";

ParsedScript parse_script(std::istream& script) {
  ParsedScript parsed;
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const Tokens tokens = split(line);
    if (tokens.empty() || tokens[0].front() == '#') continue;
    ScriptEvent event;
    event.line = number;
    const std::string error = parse_arguments(tokens, event);
    if (!error.empty()) {
      parsed.error = "line " + std::to_string(number) + ": " + error + ": " + line;
      parsed.events.clear();
      return parsed;
    }
    parsed.events.push_back(std::move(event));
  }
  return parsed;
}

}  // namespace sb
