#include "resume/match_file.h"

#include <charconv>
#include <cstdio>

#include "resume/crc32.h"

namespace sb {
namespace {

constexpr std::string_view checksum_key = "crc32 ";
constexpr std::size_t checksum_digits = 8;

std::string hex8(uint32_t value) {
  char text[checksum_digits + 1];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

template <typename Number>
bool parse_whole(std::string_view text, Number& out, int base = 10) {
  if (text.empty() || text.front() == '+') return false;
  const char* end = text.data() + text.size();
  auto [stop, status] = std::from_chars(text.data(), end, out, base);
  return status == std::errc{} && stop == end;
}

// Splits "key rest" at the first blank.
bool split_key(std::string_view line, std::string_view& key, std::string_view& rest) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return false;
  key = line.substr(0, blank);
  rest = line.substr(blank + 1);
  return true;
}

bool is_lower_hex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

DecodedMatch refuse(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

std::string encode_match_file(const SavedMatch& match) {
  std::string text;
  text += match_file_magic;
  text += ' ' + std::to_string(match_file_version) + '\n';
  text += "program " + match.program + '\n';
  text += match.ended ? "ended 1\n" : "ended 0\n";
  for (const SavedField& field : match.fields) {
    text += "field " + field.name + ' ' + std::to_string(field.value) + '\n';
  }
  text += std::string(checksum_key) + hex8(crc32(text)) + '\n';
  return text;
}

DecodedMatch decode_match_file(std::string_view text) {
  if (!text.starts_with(std::string(match_file_magic) + ' ')) return refuse("not a match file");

  // The checksum line is the last one and ends the file.
  if (text.back() != '\n') return refuse("the file is incomplete");
  const std::size_t last_start = text.rfind('\n', text.size() - 2) + 1;  // 0 when only one line
  const std::string_view last_line = text.substr(last_start, text.size() - 1 - last_start);
  const std::string_view body = text.substr(0, last_start);
  uint32_t stored = 0;
  if (last_start == 0 || !last_line.starts_with(checksum_key) ||
      last_line.size() != checksum_key.size() + checksum_digits ||
      !is_lower_hex(last_line.substr(checksum_key.size())) ||
      !parse_whole(last_line.substr(checksum_key.size()), stored, 16)) {
    return refuse("the file is incomplete");
  }
  if (crc32(body) != stored) return refuse("the checksum does not match the contents");

  SavedMatch match;
  bool have_program = false;
  bool have_ended = false;
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < body.size();) {
    const std::size_t end = body.find('\n', start);
    const std::string_view line = body.substr(start, end - start);
    start = end + 1;
    ++line_number;
    std::string_view key;
    std::string_view rest;
    if (!split_key(line, key, rest)) {
      return refuse("line " + std::to_string(line_number) + " is malformed");
    }
    if (line_number == 1) {
      int version = 0;
      if (!parse_whole(rest, version)) return refuse("the format version is unreadable");
      if (version != match_file_version) {
        return refuse("format version " + std::string(rest) + ", this program reads version " +
                      std::to_string(match_file_version));
      }
    } else if (key == "program" && !have_program && !rest.empty()) {
      match.program = std::string(rest);
      have_program = true;
    } else if (key == "ended" && !have_ended && (rest == "0" || rest == "1")) {
      match.ended = rest == "1";
      have_ended = true;
    } else if (key == "field") {
      std::string_view name;
      std::string_view value_text;
      if (!split_key(rest, name, value_text) || name.empty()) {
        return refuse("line " + std::to_string(line_number) + " is malformed");
      }
      SavedField field{std::string(name), 0};
      if (!parse_whole(value_text, field.value)) {
        return refuse("the value of field " + field.name + " is unreadable");
      }
      match.fields.push_back(std::move(field));
    } else {
      return refuse("line " + std::to_string(line_number) + " is malformed");
    }
  }
  if (!have_program || !have_ended) return refuse("the program or the ended mark is missing");
  return {std::move(match), {}};
}

}  // namespace sb
