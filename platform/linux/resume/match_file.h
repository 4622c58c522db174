#pragma once
// The match file: a short text, one item a line, closed by a checksum line over everything
// before it.
//
//     scoreboard-match 1
//     program countdown-console
//     ended 0
//     field home_score 12
//     ...
//     crc32 1c291ca3
//
// The first line names the format and its version, "ended 1" marks a match finished with "x",
// and the crc32 line holds the CRC-32 of every byte before it in eight lower-case hex digits.
// A file cut short anywhere lacks a whole checksum line and is refused.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

inline constexpr std::string_view match_file_magic = "scoreboard-match";
inline constexpr int match_file_version = 1;
// Larger than the record of any program (the biggest, with every field at its widest value, is
// under 1 KiB): a file beyond it is no match file and is not read.
inline constexpr std::size_t match_file_size_limit = 16 * 1024;

struct SavedField {
  std::string name;
  int32_t value = 0;
  friend bool operator==(const SavedField&, const SavedField&) = default;
};

struct SavedMatch {
  std::string program;
  bool ended = false;
  std::vector<SavedField> fields;  // in the order they were written
  friend bool operator==(const SavedMatch&, const SavedMatch&) = default;
};

std::string encode_match_file(const SavedMatch& match);

struct DecodedMatch {
  std::optional<SavedMatch> match;  // empty when the text is refused
  std::string error;                // why it was refused
};

// Reads a whole file's text. Checks the format line, that the file is complete, the checksum,
// the version and the shape of every line; the fields are checked against a program elsewhere.
DecodedMatch decode_match_file(std::string_view text);

}  // namespace sb
