#pragma once
// A stand-in for an FTDI chip in synchronous bit-bang mode at the library boundary (FtdiCalls),
// with a model of the board on its pins. It decodes every state it is handed into the PC's data
// register by the FTDI table of docs/wiring.md, written here afresh and not read from the pin
// table, so that a back end that puts a line on a wrong pin is caught. Its input pins are the
// board's status lines, sampled before each state as the chip does, and read whole by read_pins.
// It can be pulled out after a number of states (the rest of that write is lost) and plugged in
// again; each time it is plugged in its pins start low.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "board/virtual_board.h"
#include "ports/ftdi_calls.h"

namespace sb {

class FakeFtdiChip final : public FtdiCalls {
 public:
  // keypad: D4 is the load line (a keypad board); otherwise D4 is button 8 (busy).
  FakeFtdiChip(VirtualBoardConfig board, bool keypad) : board_(board), keypad_(keypad) {}

  int open(const FtdiAddress& address, uint8_t outputs, uint32_t hold_ns) override;
  int write(const uint8_t* states, int count) override;
  int read(uint8_t* samples, int count) override;
  int read_pins(uint8_t& pins) override;
  void close() override;
  std::string text() const override { return "the fake chip's words"; }

  // --- The test's side ---
  // The data-register byte of every state handed over, per time plugged in.
  std::vector<std::vector<uint8_t>> sessions() const;
  // The count of write calls.
  std::size_t write_calls() const;
  // How many states had been handed over when each read_pins came.
  std::vector<std::size_t> pins_read_after() const;
  uint8_t outputs_asked() const;
  uint32_t hold_asked() const;
  void set_keypad(uint8_t keys);
  void set_buttons(uint8_t value);
  // The chip is pulled out after this many more states; open fails until plug_in.
  void pull_out_after(std::size_t states);
  void plug_in();
  // The next open fails with this error (once).
  void refuse_open(FtdiError error);
  // Holds every write until release (a USB transfer that does not end).
  void stall();
  void release();

 private:
  uint8_t input_pins() const;  // under the lock
  uint8_t data_register(uint8_t state) const;

  mutable std::mutex mutex_;
  std::condition_variable released_;
  VirtualBoard board_;
  const bool keypad_;
  bool open_ = false;
  bool present_ = true;
  bool stalled_ = false;
  std::size_t left_before_pull_ = SIZE_MAX;
  FtdiError refusal_ = FtdiError::none;
  uint8_t pins_ = 0;
  uint8_t outputs_ = 0;
  uint32_t hold_ns_ = 0;
  std::vector<std::vector<uint8_t>> sessions_;
  std::size_t written_ = 0;
  std::size_t write_calls_ = 0;
  std::vector<uint8_t> samples_;
  std::vector<std::size_t> pins_read_after_;
};

}  // namespace sb
