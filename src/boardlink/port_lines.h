#pragma once
// The one way a line changes: store the variable, settle, write the whole byte, settle.

#include <cstdint>

#include "boardlink/line_properties.h"
#include "boardlink/line_state.h"
#include "runtime/platform.h"

namespace sb {

// A program's link to the board: its port, its line properties, its line variables and where its
// auxiliary line comes from (a constant, or the horn line of the match record).
struct BoardLink {
  Platform* platform = nullptr;
  const LineProperties* properties = nullptr;
  const uint8_t* aux_line = &aux_line_absent;
  LineState lines;
};

// latch_line + data_line + clock_line + aux_line; the terms occupy different bits.
uint8_t compose_port_byte(const BoardLink& link);

// An empty counted busy loop of the program's settle passes. It uses no timer.
void settle_delay(const BoardLink& link);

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
