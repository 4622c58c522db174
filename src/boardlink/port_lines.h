#pragma once
// The one way a line changes: store the variable, settle, write the whole byte, settle.

#include <cstdint>

#include "boardlink/line_properties.h"
#include "boardlink/line_state.h"
#include "runtime/platform.h"

namespace sb {

// A program's link to the board: its port, its line properties, its line variables and the value
// of its auxiliary line.
struct BoardLink {
  Platform* platform = nullptr;
  const LineProperties* properties = nullptr;
  uint8_t aux_line = aux_line_low;
  LineState lines;
  // The settle loop's counter. Volatile, so that the compiler keeps every pass; after a delay it
  // holds the passes that delay ran, which a test can read.
  volatile uint8_t settle_pass = 0;
};

// Binds the link to a platform and line properties: line variables 0, the auxiliary line at its
// value before the first tick.
void bind_board_link(BoardLink& link, Platform& platform, const LineProperties& properties);

// latch_line + data_line + clock_line + aux_line; the terms occupy different bits.
uint8_t compose_port_byte(const BoardLink& link);

// An empty counted busy loop of the program's settle passes. It uses no timer.
void settle_delay(BoardLink& link);

void latch_high(BoardLink& link);
void latch_low(BoardLink& link);
void clock_high(BoardLink& link);
void clock_low(BoardLink& link);
void load_high(BoardLink& link);
void load_low(BoardLink& link);
void clock_pulse(BoardLink& link);

// Every line variable to 0, without a port write.
void reset_lines(BoardLink& link);

}  // namespace sb
