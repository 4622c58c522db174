/*
 * Drives the lines of a board port by keeping a value for each line and writing their sum as one
 * byte. The named line functions hand their variable to change_line, which the pulse function
 * reaches through them. bind_board_link must run first, because the delay reads its pass count
 * through link.properties and the write goes through link.platform.
 */
#include "boardlink/port_lines.h"

namespace sb {
namespace {

void change_line(BoardLink& link, uint8_t& variable, uint8_t value) {
  variable = value;
  settle_delay(link);
  // Composed after the store, the byte carries the new value and repeats the other lines
  // unchanged.
  link.platform->write_data_port(compose_port_byte(link));
  settle_delay(link);
}

}  // namespace

void bind_board_link(BoardLink& link, Platform& platform, const LineProperties& properties) {
  link.platform = &platform;
  link.properties = &properties;
  link.aux_line = start_aux_line(properties);
  link.lines = LineState{};
}

uint8_t compose_port_byte(const BoardLink& link) {
  const LineState& lines = link.lines;
  return static_cast<uint8_t>(lines.latch_line + lines.data_line + lines.clock_line +
                              link.aux_line);
}

void settle_delay(BoardLink& link) {
  link.settle_pass = 0;
  while (link.settle_pass < link.properties->settle_passes) {
    const uint8_t next = static_cast<uint8_t>(link.settle_pass + 1);
    link.settle_pass = next;
  }
}

void latch_high(BoardLink& link) { change_line(link, link.lines.latch_line, latch_weight); }
void latch_low(BoardLink& link) { change_line(link, link.lines.latch_line, 0); }
void clock_high(BoardLink& link) { change_line(link, link.lines.clock_line, clock_weight); }
void clock_low(BoardLink& link) { change_line(link, link.lines.clock_line, 0); }
// Load shares clock_line with the clock, so setting one replaces the other and their weights never
// add up in one byte.
void load_high(BoardLink& link) { change_line(link, link.lines.clock_line, load_weight); }
void load_low(BoardLink& link) { change_line(link, link.lines.clock_line, 0); }

void clock_pulse(BoardLink& link) {
  clock_high(link);
  clock_low(link);
}

void reset_lines(BoardLink& link) { link.lines = LineState{}; }

}  // namespace sb
