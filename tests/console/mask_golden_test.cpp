// Each console edition's screen right after start-up, the mask and the date line, against the
// whole screen kept in masks/: every character and every attribute, so that one stray character
// fails.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs/catalogue.h"
#include "recording_platform.h"
#include "test_names.h"
#include "text_screen.h"

namespace sb::testing {
namespace {

// The kind is the file's extension, as in "countdown-console.screen". A file that can't be opened
// gives no lines rather than an error, and the test's check for 25 lines then fails.
std::vector<std::string> golden_lines(const std::string& program, const char* kind) {
  std::ifstream in(std::string(MASKS_DIR) + "/" + program + "." + kind);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The 25 rows as UTF-8 and as hex attribute bytes, as the simulator's dumps write them.
std::vector<std::string> screen_rows(const TextScreen& screen) {
  std::vector<std::string> rows;
  for (const auto& row : screen.cells()) {
    std::string text;
    for (const ScreenCell& cell : row) {
      char utf8[4];
      // append_utf8 returns the end of what it wrote and the length is taken from that, so the
      // buffer needs no terminator; four bytes hold the longest UTF-8 character.
      const char* end = append_utf8(cp437_to_unicode(cell.character), utf8);
      text.append(utf8, static_cast<size_t>(end - utf8));
    }
    rows.push_back(text);
  }
  return rows;
}

std::vector<std::string> attribute_rows(const TextScreen& screen) {
  std::vector<std::string> rows;
  for (const auto& row : screen.cells()) {
    std::string text;
    for (const ScreenCell& cell : row) {
      char hex[3];
      // Two digits for each cell keep the columns aligned: the attribute of column n starts at
      // offset 2 * (n - 1) of the row's text. The third byte of the buffer is for the terminator.
      std::snprintf(hex, sizeof hex, "%02X", cell.attribute);
      text += hex;
    }
    rows.push_back(text);
  }
  return rows;
}

class GoldenMask : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenMask, IsTheGoldenScreenCellForCell) {
  const std::string program = GetParam();
  RecordingPlatform platform;
  ProgramStore store;
  ConsoleProgram* console = find_program(GetParam())->bind(store, platform).console();
  // An assertion rather than an expectation, since the next line calls through the pointer.
  ASSERT_NE(console, nullptr);
  console->draw_console();
  const std::vector<std::string> screen = screen_rows(platform.screen);
  const std::vector<std::string> golden_screen = golden_lines(program, "screen");
  // The count must be settled before the loop indexes the golden rows; a short file would
  // otherwise be read past its end.
  ASSERT_EQ(golden_screen.size(), 25u);
  const std::vector<std::string> attributes = attribute_rows(platform.screen);
  const std::vector<std::string> golden_attributes = golden_lines(program, "attrs");
  ASSERT_EQ(golden_attributes.size(), 25u);
  for (size_t row = 0; row < 25; ++row) {
    // Text and attributes are compared apart, so a failure tells a wrong character from a wrong
    // colour. Rows are reported from 1, as the screen counts them.
    EXPECT_EQ(screen[row], golden_screen[row]) << "row " << row + 1;
    EXPECT_EQ(attributes[row], golden_attributes[row]) << "attributes of row " << row + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Editions, GoldenMask,
                         ::testing::Values("countdown-console", "countup-console",
                                           "countup-horn-console", "countup-11-console"),
                         test::ByItsName());

}  // namespace
}  // namespace sb::testing
