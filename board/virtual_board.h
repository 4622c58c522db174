#pragma once
// A model of the scoreboard's hardware, seen from the board's side of the cable: the shift-register
// chain behind the display positions, the latch, the keypad register and the status lines. It
// turns the bytes written to the data port into what each position shows and answers status-port
// reads.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sb {

struct VirtualBoardConfig {
  uint8_t positions = 12;
  bool has_keypad = false;
};

class VirtualBoard {
 public:
  explicit VirtualBoard(VirtualBoardConfig config);

  // The board sees its input lines change to the bits of value.
  void write_data_port(uint8_t value);
  // The status byte as the PC would read it now.
  uint8_t read_status_port() const;

  // The four push buttons, so that (status ^ 0x7F) >> 4 == value (0..15).
  void set_buttons(uint8_t value);
  // From now on the status port reads raw, whatever the buttons and the keypad do.
  void set_status(uint8_t raw);
  // The keys held on the keypad, as a keypad scan reads them (0xFF: none).
  void set_keypad(uint8_t keys);

  // The segment byte shown at a position, 1..N; position 1 is the farthest from the port.
  uint8_t displayed(int position) const;
  std::span<const uint8_t> displayed_bytes() const { return displayed_; }
  // Rising edges of the latch line so far.
  uint64_t latched_frames() const { return latched_frames_; }
  uint8_t positions() const { return positions_; }

  // A drawing of the board's face in seven-segment art, three lines to a row of the board: the
  // groups of board_layout() in reading order, each with its label beside it, every line as
  // wide as the widest row. A board of another size is drawn as one row in chain order,
  // position 1 on the left.
  std::string render_text() const;

 private:
  void shift_in(bool data);
  void latch();

  uint8_t positions_;
  bool has_keypad_;
  uint8_t lines_ = 0;               // the data-port byte last seen
  std::vector<uint8_t> chain_;      // one bit per stage; stage 0 is the nearest to the port
  std::vector<uint8_t> displayed_;  // segment bytes, position 1 first
  uint64_t latched_frames_ = 0;
  uint8_t buttons_ = 0;
  bool raw_status_set_ = false;
  uint8_t raw_status_ = 0;
  uint8_t keys_ = 0xFF;
  uint8_t keypad_register_ = 0xFF;
  bool keypad_output_ = true;  // the bit the keypad presents on its serial line
};

// What a segment byte shows: "0".."9", " " for blank, "H", the signal patterns ("d and f",
// "d"), otherwise the lit segment letters in alphabetical order; a trailing "." for the point.
std::string describe_segments(uint8_t segments);

}  // namespace sb
