#pragma once
// lamp-test: lights every segment of an 11-position board, refreshed on every tick, until "x".

#include <cstdint>

#include "boardlink/frame.h"
#include "boardlink/port_lines.h"
#include "runtime/program.h"

namespace sb {

inline constexpr const char* lamp_test_name = "lamp-test";
// What it does, in the words a host shows as it starts and lists it.
inline constexpr const char* lamp_test_summary =
    "lights every segment of an 11-position board until \"x\"";

inline constexpr uint8_t lamp_test_positions = 11;
inline constexpr uint8_t lamp_test_exit_value = 7;  // data, latch and clock lines high

inline constexpr LineProperties lamp_test_lines{.settle_passes = 3,
                                                .relatch_low_after_frame = false,
                                                .has_signal_glyphs = false,
                                                .aux_line = AuxLineSource::absent};
inline constexpr FrameProperties lamp_test_frame_properties{
    .uses_control_port = false, .data_exit_value = lamp_test_exit_value};

// Eleven times glyph 8 without the dot.
Frame compose_lamp_test_frame();

class LampTestProgram final : public Program {
 public:
  // Binds the records to a platform; they must outlive the run.
  void bind(Platform& platform);

  FrameProperties properties() const override { return lamp_test_frame_properties; }
  void reset_lines() override;
  // begin_frame, the frame's slots, end_frame.
  void tick() override;
  RecordView match_record() override { return {}; }

  BoardLink link;
};

}  // namespace sb
