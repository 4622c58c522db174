/*
 * Sends the same fully lit frame on every tick. The link is filled in by bind, which therefore has
 * to run before reset_lines or tick.
 */
#include "lamptest/lamp_test.h"

namespace sb {
namespace {

constexpr GlyphCode all_segments = 8;

}  // namespace

Frame compose_lamp_test_frame() {
  Frame frame;
  for (uint8_t slot = 0; slot < lamp_test_positions; ++slot) frame.add({all_segments, 0});
  return frame;
}

void LampTestProgram::bind(Platform& platform) { bind_board_link(link, platform, lamp_test_lines); }

// The qualifier is needed, as the bare name would find this member and not the free function.
void LampTestProgram::reset_lines() { sb::reset_lines(link); }

void LampTestProgram::tick() {
  begin_frame(link);
  send_frame_slots(link, compose_lamp_test_frame());
  end_frame(link);
}

}  // namespace sb
