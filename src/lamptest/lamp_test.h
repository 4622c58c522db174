#pragma once
// lamp-test: lights every segment of an 11-position board, refreshed on every tick, until "x".

#include "boardlink/port_lines.h"
#include "runtime/program_frame.h"

namespace sb {

inline constexpr uint8_t lamp_test_positions = 11;
inline constexpr uint8_t lamp_test_exit_value = 7;  // data, latch and clock lines high

inline constexpr LineProperties lamp_test_lines{
    .settle_passes = 3, .relatch_low_after_frame = false, .has_signal_glyphs = false};

// The program's static records.
struct LampTest {
  BoardLink link;
};

// Binds the program to a platform; the record must outlive the run.
ProgramDefinition lamp_test_program(LampTest& lamp_test, Platform& platform);

// The TickHandler's step list: begin_frame, eleven times glyph 8 without the dot, end_frame.
void lamp_test_tick(LampTest& lamp_test);

}  // namespace sb
