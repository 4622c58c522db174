/*
 * Checks what a panel refresh writes into a console mask that is already drawn. Each test fills a
 * PanelView, refreshes, and reads characters or attributes back from the recorded screen. Several
 * refresh twice with a changed view, because the screen keeps whatever a refresh does not
 * overwrite, and that carry-over is part of the expected behaviour.
 */
#include "console/panel.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen_mask.h"
#include "recording_platform.h"

namespace sb {
namespace {

using testing::screen_text;

class Panel : public ::testing::Test {
 protected:
  // The mask comes first because the expected texts include its frames and the clock's colon,
  // which lie around the refreshed values.
  Panel() { draw_console_mask(platform, {"2.0", " Hatar"}); }
  void refresh(const PanelView& view) { refresh_panel(platform, view); }
  std::string text(int column, int row, int length) const {
    return screen_text(platform.screen, column, row, length);
  }
  uint8_t attribute(int column, int row) const {
    return platform.screen.cell(column, row).attribute;
  }
  testing::RecordingPlatform platform;
};

TEST_F(Panel, CountUpFieldsAtTheirPlacesAndWidths) {
  PanelView view;
  view.clock_left = 20;
  view.clock_right = 5;
  view.home_score = 8;
  view.guest_score = 42;
  view.period = 2;
  view.home_fouls = 3;
  view.guest_fouls = 6;
  view.box_value = 30;
  refresh(view);
  // Numbers are right-aligned in two cells: 20 takes columns 38 and 39, and 5 takes 43 and 44 with
  // a blank in front.
  EXPECT_EQ(text(36, 5, 11), "\xBA 20 :  5 \xBA");
  EXPECT_EQ(text(19, 12, 3), "  8");
  EXPECT_EQ(text(58, 12, 3), " 42");
  EXPECT_EQ(text(41, 12, 1), "2");
  EXPECT_EQ(text(20, 16, 1), "3");
  EXPECT_EQ(text(59, 16, 1), "6");
  EXPECT_EQ(text(41, 16, 2), "30");
  EXPECT_EQ(text(38, 7, 8), "        ") << "row 7 stays blank without played time";
  EXPECT_EQ(text(58, 22, 16), "                ") << "no notice";
}

TEST_F(Panel, ThreeDigitScoresFillTheirBox) {
  PanelView view;
  view.home_score = 199;
  view.guest_score = 100;
  refresh(view);
  EXPECT_EQ(text(18, 12, 5), " 199 ");
  EXPECT_EQ(text(57, 12, 5), " 100 ");
}

TEST_F(Panel, RunningIndicatorColoursAndWhiteLeftInForce) {
  PanelView view;
  view.running = 1;
  refresh(view);
  EXPECT_EQ(text(19, 5, 3), "\xDB\xDB\xDB");
  EXPECT_EQ(text(58, 5, 3), "---");
  for (int column = 19; column <= 21; ++column) EXPECT_EQ(attribute(column, 5), 0x02);
  for (int column = 58; column <= 60; ++column) EXPECT_EQ(attribute(column, 5), 0x0F);
  EXPECT_EQ(platform.screen.attribute(), 0x0F);

  // The same view with only the flag changed must swap both sides, so the blocks and dashes of the
  // first refresh have to be overwritten along with their colours.
  view.running = 0;
  refresh(view);
  EXPECT_EQ(text(19, 5, 3), "---");
  EXPECT_EQ(text(58, 5, 3), "\xDB\xDB\xDB");
  for (int column = 19; column <= 21; ++column) EXPECT_EQ(attribute(column, 5), 0x0F);
  for (int column = 58; column <= 60; ++column) EXPECT_EQ(attribute(column, 5), 0x04);
  EXPECT_EQ(platform.screen.attribute(), 0x0F);
}

TEST_F(Panel, HornNoticeShownThenBlanked) {
  PanelView view;
  view.notice = HornNotice::shown;
  refresh(view);
  EXPECT_EQ(text(58, 22, 16), "Rava Zirazez !!!");
  EXPECT_EQ(attribute(58, 22), 0x0F);
  // Hidden differs from no notice at all: it writes sixteen blanks over the text, whereas a
  // default view leaves those cells untouched.
  view.notice = HornNotice::hidden;
  refresh(view);
  EXPECT_EQ(text(58, 22, 16), "                ");
}

TEST_F(Panel, AnAbsentNoticeWritesNothingThere) {
  platform.move_cursor(58, 22);
  platform.write_text("left alone");
  refresh(PanelView{});
  EXPECT_EQ(text(58, 22, 10), "left alone");
}

TEST_F(Panel, PlayedTimeRowWithItsColonAndThePeriodLetter) {
  PanelView view;
  view.shows_played_time = true;
  view.played_minutes = 12;
  view.played_seconds = 5;
  view.played_colon = true;
  view.period = 3;
  view.period_as_letter_h = true;
  refresh(view);
  EXPECT_EQ(text(38, 7, 7), "12 :  5");
  EXPECT_EQ(text(41, 12, 1), "H");
  // The colon, once written, stays when later refreshes leave it out.
  view.played_colon = false;
  view.played_minutes = 0;
  view.played_seconds = 59;
  refresh(view);
  // The colon in column 41 is left from the first refresh; the minutes and seconds around it are
  // rewritten, with 0 padded to two cells.
  EXPECT_EQ(text(38, 7, 7), " 0 : 59");
}

TEST_F(Panel, ShorterValuesLeaveTheOldCharactersBehind) {
  PanelView view;
  view.box_value = 100;
  refresh(view);
  view.box_value = 5;
  refresh(view);
  // The first refresh leaves "100" in columns 41 to 43. The second writes 5 as " 5" over the first
  // two, and the last 0 remains, hence " 50".
  EXPECT_EQ(text(41, 16, 3), " 50");
}

}  // namespace
}  // namespace sb
