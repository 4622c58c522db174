#pragma once
// A model of the scoreboard's hardware, seen from the board's side of the cable: the shift-register
// chain behind the display positions, the latch, the keypad register and the status lines. It
// turns the bytes written to the data port into what each position shows and answers status-port
// reads. It allocates nothing and needs no operating system, so the simulator runs on any host.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace sb {

// The most positions a board has; the boards of the programs have 12 or 11.
inline constexpr uint8_t max_board_positions = 16;

struct VirtualBoardConfig {
  uint8_t positions = 12;  // at most max_board_positions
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

  // The segment byte shown at a position, 1..N; position 1 is the farthest from the port. 0 for
  // a position the board does not have.
  uint8_t displayed(int position) const;
  std::span<const uint8_t> displayed_bytes() const { return {displayed_.data(), positions_}; }
  // Rising edges of the latch line so far.
  uint64_t latched_frames() const { return latched_frames_; }
  uint8_t positions() const { return positions_; }

 private:
  std::size_t stages() const { return static_cast<std::size_t>(positions_) * 8; }
  // The chain's stage k, 0 the nearest to the port.
  uint8_t stage(std::size_t k) const {
    const std::size_t at = head_ + k;
    return chain_[at < stages() ? at : at - stages()];
  }

  void shift_in(bool data);
  void latch();

  uint8_t positions_;
  bool has_keypad_;
  uint8_t lines_ = 0;  // the data-port byte last seen
  // One bit per stage, of which the first 8 N are the chain's, kept as a ring so that a shift
  // moves the start instead of every stage.
  std::array<uint8_t, max_board_positions * 8> chain_{};
  std::size_t head_ = 0;                                  // where stage 0 lies in chain_
  std::array<uint8_t, max_board_positions> displayed_{};  // segment bytes, position 1 first
  uint64_t latched_frames_ = 0;
  uint8_t buttons_ = 0;
  bool raw_status_set_ = false;
  uint8_t raw_status_ = 0;
  uint8_t keys_ = 0xFF;
  uint8_t keypad_register_ = 0xFF;
  bool keypad_output_ = true;  // the bit the keypad presents on its serial line
};

}  // namespace sb
