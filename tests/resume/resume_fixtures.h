#pragma once
// A small match record with its field list, a screen-only platform and a scratch directory,
// shared by the match-file tests.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "null_platform.h"
#include "resume/file_ops.h"
#include "resume/match_file.h"
#include "runtime/record_fields.h"
#include "text_screen.h"

namespace sb::testing {

struct FakeRecord {
  uint8_t home_score = 0;
  int16_t minutes = 20;
  uint16_t played_seconds = 0;
  uint8_t running = 0;
  uint8_t attack_running = 0;
  int16_t prev_hundredths = 0;
};

inline constexpr RecordField fake_fields[] = {
    {"home_score", FieldWidth::u8, offsetof(FakeRecord, home_score), 0, 199},
    {"minutes", FieldWidth::i16, offsetof(FakeRecord, minutes), -5, 30},
    {"played_seconds", FieldWidth::u16, offsetof(FakeRecord, played_seconds), 0, 59},
    {"running", FieldWidth::u8, offsetof(FakeRecord, running), 0, 1},
    {"attack_running", FieldWidth::u8, offsetof(FakeRecord, attack_running), 0, 1},
    {"prev_hundredths", FieldWidth::i16, offsetof(FakeRecord, prev_hundredths), 0, 99},
};

inline constexpr const char* fake_program = "fake-console";

// A platform that keeps only a screen; every other operation does nothing.
class ScreenPlatform final : public NullPlatform {
 public:
  WallTime read_wall_clock() override { return wall_clock; }
  void clear_screen() override { screen.clear(); }
  void move_cursor(uint8_t column, uint8_t row) override { screen.move_cursor(column, row); }
  void set_text_colour(uint8_t colour) override { screen.set_text_colour(colour); }
  void set_background_colour(uint8_t colour) override { screen.set_background_colour(colour); }
  void write_character(uint8_t cp437) override { screen.write_character(cp437); }
  void write_text(const char* cp437) override { screen.write_text(cp437); }
  void write_number(int32_t value, uint8_t width) override { screen.write_number(value, width); }
  // "x" at once; the screen as the running program starts with it is kept.
  uint8_t read_key() override {
    if (!screen_at_first_key) screen_at_first_key = screen.cells();
    return 'x';
  }

  TextScreen screen;
  WallTime wall_clock{10, 20, 30, 47};
  std::optional<ScreenCells> screen_at_first_key;
};

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sb-resume-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDirectory() { std::filesystem::remove_all(path_); }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A file's whole text, or nothing where there is no file.
inline std::string file_contents(const std::filesystem::path& file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

// The match a match file holds, or nothing where it cannot be read or decoded.
inline std::optional<SavedMatch> saved_match(const std::filesystem::path& file) {
  const ReadResult read = read_text_file(file, match_file_size_limit);
  return read.text.has_value() ? decode_match_file(*read.text).match : std::nullopt;
}

}  // namespace sb::testing
