#include "lamptest/lamp_test.h"

#include "boardlink/frame.h"

namespace sb {
namespace {

constexpr GlyphCode all_segments = 8;

LampTest& self(void* context) { return *static_cast<LampTest*>(context); }

}  // namespace

void lamp_test_tick(LampTest& lamp_test) {
  begin_frame(lamp_test.link);
  for (uint8_t slot = 0; slot < lamp_test_positions; ++slot) {
    send_slot(lamp_test.link, all_segments, 0);
  }
  end_frame(lamp_test.link);
}

ProgramDefinition lamp_test_program(LampTest& lamp_test, Platform& platform) {
  lamp_test.link = BoardLink{&platform, &lamp_test_lines, &aux_line_absent, LineState{}};
  ProgramDefinition program;
  program.properties = FrameProperties{
      .has_console = false, .uses_control_port = false, .data_exit_value = lamp_test_exit_value};
  program.context = &lamp_test;
  program.reset_lines = [](void* context) { reset_lines(self(context).link); };
  program.tick = [](void* context) { lamp_test_tick(self(context)); };
  return program;
}

}  // namespace sb
