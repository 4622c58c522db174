#pragma once
// A model of an FT232R on USB, as libftdi1 and the kernel's ftdi_sio driver meet it: its
// descriptors, its vendor requests (reset, purge, baud rate, latency, bit mode, pin read), and
// in synchronous bit-bang mode its eight pins clocked from the bulk OUT endpoint, each state's
// input sample queued for the bulk IN endpoint in 64-byte packets that each begin with the two
// modem status bytes. A model of the board sits on the pins, wired as docs/wiring.md's FTDI
// table says (written here afresh, not read from the program's pin table); every state the pins
// take is kept as the PC data-register byte it stands for.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "board/virtual_board.h"
#include "usbip_device.h"

namespace sb::vm {

class Ft232rModel {
 public:
  // state: called with the data-register byte of each state the pins take in bit-bang mode.
  Ft232rModel(VirtualBoardConfig board, std::function<void(uint8_t)> state);

  // Answers one request block: its status and, for IN, its data. IN on the bulk endpoint with
  // nothing to send waits for the latency timer, as the chip does: wait_ms says how long.
  struct Answer {
    int32_t status = 0;
    std::vector<uint8_t> data;
    int wait_ms = 0;
  };
  Answer handle(const UsbRequest& request);
  // Only the first states of an OUT request are clocked out: the chip loses power after them.
  void clock_out(const std::vector<uint8_t>& states, std::size_t count);

  // The bit-bang clock the host set, in states a second: 16 times the baud rate of the divisor
  // it sent (FTDI's note on the bit-bang modes); 0 before it set one.
  uint32_t states_per_second() const { return states_per_second_; }
  const VirtualBoard& board() const { return board_; }

  void set_keypad(uint8_t keys) { board_.set_keypad(keys); }
  void set_buttons(uint8_t value) { board_.set_buttons(value); }
  // Powered up again: pins low, UART mode, nothing queued.
  void power_up();

 private:
  Answer control(const UsbRequest& request);
  Answer standard(const UsbRequest& request);
  uint8_t input_pins() const;
  uint8_t data_register(uint8_t pins) const;
  uint8_t pins_now() const;

  VirtualBoard board_;
  std::function<void(uint8_t)> state_;
  uint8_t mode_ = 0;  // 0 UART, 1 asynchronous bit-bang, 4 synchronous bit-bang
  uint8_t outputs_ = 0;
  uint8_t pins_ = 0;
  uint8_t latency_ms_ = 16;
  uint32_t states_per_second_ = 0;
  std::deque<uint8_t> samples_;
};

}  // namespace sb::vm
