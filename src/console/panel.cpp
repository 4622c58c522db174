/*
 * Rewrites the changing cells of the console over the mask. Drawing the mask clears the screen, so
 * it has to come before the first refresh. Each value goes to a fixed place and overwrites the old
 * one without clearing, so a part that the view leaves out stays as it was last drawn.
 */
#include "console/panel.h"

#include "console/screen_mask.h"

namespace sb {
namespace {

constexpr const char* horn_notice_text = "Rava Zirazez !!!";
// As long as the notice itself, so that writing it erases the whole text.
constexpr const char* horn_notice_blank = "                ";
constexpr const char* indicator_blocks = "\xDB\xDB\xDB";
constexpr const char* indicator_dashes = "---";

void number_at(Platform& platform, uint8_t column, uint8_t row, int32_t value, uint8_t width) {
  platform.move_cursor(column, row);
  platform.write_number(value, width);
}

void write_notice(Platform& platform, HornNotice notice) {
  // Absent leaves the cells alone, while hidden goes on to blank a notice shown earlier.
  if (notice == HornNotice::absent) return;
  platform.move_cursor(58, 22);
  platform.write_text(notice == HornNotice::shown ? horn_notice_text : horn_notice_blank);
}

void write_played_time(Platform& platform, const PanelView& view) {
  number_at(platform, 38, 7, view.played_minutes, 2);
  // Continues from where the minutes left the cursor: two digits from column 38 end at 39, so the
  // colon lands in column 41, under the colon of the clock box.
  if (view.played_colon) platform.write_text(" :");
  number_at(platform, 43, 7, view.played_seconds, 2);
}

void write_period(Platform& platform, const PanelView& view) {
  platform.move_cursor(41, 12);
  if (view.period_as_letter_h) {
    platform.write_character('H');
  } else {
    platform.write_number(view.period, 0);
  }
}

void blocks_at(Platform& platform, uint8_t column, uint8_t colour) {
  platform.move_cursor(column, 5);
  platform.set_text_colour(colour);
  platform.write_text(indicator_blocks);
  // The other writers set no colour of their own, so white must be back in force before the next
  // field.
  platform.set_text_colour(colour_white);
}

void dashes_at(Platform& platform, uint8_t column) {
  platform.move_cursor(column, 5);
  platform.write_text(indicator_dashes);
}

void write_running_indicator(Platform& platform, uint8_t running) {
  // Both boxes are rewritten in either state, because the dashes must cover the blocks left from
  // the other one; both texts are three cells wide.
  if (running != 0) {
    blocks_at(platform, 19, colour_green);
    dashes_at(platform, 58);
  } else {
    dashes_at(platform, 19);
    blocks_at(platform, 58, colour_red);
  }
}

}  // namespace

void refresh_panel(Platform& platform, const PanelView& view) {
  write_notice(platform, view.notice);
  number_at(platform, 38, 5, view.clock_left, 2);
  number_at(platform, 43, 5, view.clock_right, 2);
  if (view.shows_played_time) write_played_time(platform, view);
  number_at(platform, 19, 12, view.home_score, 3);
  number_at(platform, 58, 12, view.guest_score, 3);
  write_period(platform, view);
  number_at(platform, 20, 16, view.home_fouls, 0);
  number_at(platform, 59, 16, view.guest_fouls, 0);
  number_at(platform, 41, 16, view.box_value, 2);
  write_running_indicator(platform, view.running);
}

}  // namespace sb
