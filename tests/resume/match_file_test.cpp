/*
 * Checks the text form of a saved match: a version line, the program, the ended mark, the fields
 * and a closing checksum line. Encoding and decoding must agree, and damaged or malformed text
 * must give no match. Since a wrong checksum hides later faults, with_checksum seals faulty bodies
 * correctly so that the decoder reaches the check being tested.
 */
#include "resume/match_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "resume/crc32.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

// The negative value makes sure that the sign survives the round trip.
const SavedMatch sample{
    "countdown-console", false, {{"minutes", 12}, {"seconds", -3}, {"home_score", 199}}};

// A body closed by its own correct checksum line, to reach the checks behind the checksum.
std::string with_checksum(const std::string& body) {
  // The line takes 6 characters for the name and space, 8 hex digits, a newline and the closing
  // null: 16 bytes. %08x keeps leading zeros, so the digits are always eight.
  char line[32];
  std::snprintf(line, sizeof line, "crc32 %08x\n", crc32(body));
  return body + line;
}

TEST(MatchFile, EncodedMatchDecodesToTheSameMatch) {
  for (bool ended : {false, true}) {
    SavedMatch match = sample;
    match.ended = ended;
    const DecodedMatch decoded = decode_match_file(encode_match_file(match));
    ASSERT_TRUE(decoded.match.has_value()) << decoded.error;
    EXPECT_EQ(*decoded.match, match);
  }
}

TEST(MatchFile, WritesTheDocumentedLines) {
  const std::string text = encode_match_file(sample);
  EXPECT_THAT(text, ::testing::StartsWith("scoreboard-match 1\nprogram countdown-console\n"
                                          "ended 0\nfield minutes 12\nfield seconds -3\n"
                                          "field home_score 199\ncrc32 "));
  // The body ends with the newline before the checksum line, so that newline is covered by the
  // checksum too.
  const std::string body = text.substr(0, text.rfind("crc32 "));
  EXPECT_EQ(text, with_checksum(body));
}

// Power lost during a write leaves any prefix of the file: none of them may load.
TEST(MatchFile, EveryPrefixOfAFileIsRefused) {
  const std::string text = encode_match_file(sample);
  // The loop stops short of the full length, which is valid. The longest prefix tried lacks just
  // the final newline and must still be refused.
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_FALSE(decode_match_file(text.substr(0, length)).match.has_value()) << length;
  }
}

TEST(MatchFile, AnyChangedByteIsRefused) {
  const std::string text = encode_match_file(sample);
  for (std::size_t at = 0; at < text.size(); ++at) {
    // 0x01 flips the lowest bit; 0x20 swaps the case of a letter, 'a' (0x61) becoming 'A' (0x41).
    // A checksum digit written as a capital is therefore refused as well, though its value is the
    // same.
    for (char flip : {'\x01', '\x20'}) {
      std::string damaged = text;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      EXPECT_FALSE(decode_match_file(damaged).match.has_value()) << at << ' ' << int(flip);
    }
  }
}

struct MatchFileRefusal {
  const char* what;
  std::string text;
  const char* reason;
};

TEST(MatchFile, RefusesWithTheReason) {
  const std::string good_body = "scoreboard-match 1\nprogram p\nended 0\nfield a 1\n";
  // Cases about the checksum line spell it out by hand, the others seal the body first. 4294967296
  // is 2 to the power 32: a parser that kept the low 32 bits would read it as 0.
  const MatchFileRefusal cases[] = {
      {"empty file", "", "not a match file"},
      {"another file", "#!/bin/sh\necho hello\n", "not a match file"},
      {"no checksum line", good_body, "incomplete"},
      {"checksum line cut short", good_body + "crc32 1234", "incomplete"},
      {"checksum line with no end", good_body + "crc32 12345678", "incomplete"},
      {"checksum not hex", good_body + "crc32 1234567z\n", "incomplete"},
      {"wrong checksum", good_body + "crc32 00000000\n", "checksum"},
      {"text after the checksum", with_checksum(good_body) + "field b 2\n", "incomplete"},
      {"newer version", with_checksum("scoreboard-match 2\nprogram p\nended 0\n"), "version 2"},
      {"unreadable version", with_checksum("scoreboard-match one\nprogram p\nended 0\n"),
       "version"},
      {"no program", with_checksum("scoreboard-match 1\nended 0\nfield a 1\n"), "missing"},
      {"no ended mark", with_checksum("scoreboard-match 1\nprogram p\nfield a 1\n"), "missing"},
      {"ended mark not 0 or 1", with_checksum("scoreboard-match 1\nprogram p\nended 2\n"),
       "line 3"},
      {"program twice", with_checksum(good_body + "program q\n"), "line 5"},
      {"unknown line", with_checksum(good_body + "colour red\n"), "line 5"},
      {"blank line", with_checksum(good_body + "\n"), "line 5"},
      {"field without value", with_checksum(good_body + "field b\n"), "line 5"},
      {"value not a number", with_checksum(good_body + "field b 1x\n"), "field b"},
      {"value with plus sign", with_checksum(good_body + "field b +1\n"), "field b"},
      {"value beyond 32 bits", with_checksum(good_body + "field b 4294967296\n"), "field b"},
  };
  for (const MatchFileRefusal& c : cases) {
    const DecodedMatch decoded = decode_match_file(c.text);
    EXPECT_FALSE(decoded.match.has_value()) << c.what;
    EXPECT_THAT(decoded.error, HasSubstr(c.reason)) << c.what;
  }
}

}  // namespace
}  // namespace sb
