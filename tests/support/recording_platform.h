#pragma once
// The platform of the unit tests. It notes every operation in one log, in the words of the
// simulator's trace: "D 0A", "C FF", "S 7F", "key 20", "spk 440", "wait 100", "lock", "unlock",
// "hook saved", "hook installed", "hook restored", "cls", "exit 0". Keys come from a queue; when
// it is empty the keys have ended, as the simulator's do at the end of its script, so that code
// that waits on for a key returns. Whatever must not happen under the tick lock (a key wait, a
// beep, the lock taken twice) is noted in lock_misuse.

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/platform.h"
#include "text_screen.h"

namespace sb::testing {

class RecordingPlatform final : public Platform {
 public:
  // Keys.
  void queue_keys(std::initializer_list<uint8_t> keys) { keys_.insert(keys_.end(), keys); }
  void queue_text(const std::string& text) { keys_.insert(keys_.end(), text.begin(), text.end()); }
  size_t keys_left() const { return keys_.size(); }
  // Runs before every key read, as a tick would while the main context waits.
  std::function<void()> before_key_read;

  // The tick: the handler installed now, run as the timer runs it.
  void fire_tick() { installed_(); }
  // The handler on the tick before a program installs its own.
  static TickHandler start_handler();

  // The board's inputs: the status byte read while status_bytes is empty, or the next of them.
  uint8_t status = 0x7F;  // every input line idle
  std::deque<uint8_t> status_bytes;
  // The status byte under which read_input_lines gives value.
  void press_buttons(uint8_t value) { status = static_cast<uint8_t>((value << 4) ^ 0x7F); }

  WallTime wall_time;
  CalendarDate date;
  TextScreen screen;

  // Called on every data-port write, after it is logged.
  std::function<void(uint8_t)> on_data_write;

  // While false, nothing is noted and nothing allocated: a test that counts allocations sees
  // only the program's own.
  bool noting = true;

  // What happened.
  std::vector<std::string> log;
  // The entry dialog's states as it reported them, apart from the log; and a call on each.
  std::vector<EntryDialogState> entry_dialog_states;
  std::function<void(const EntryDialogState&)> on_entry_dialog;
  std::vector<uint8_t> data_writes;
  std::vector<std::string> lock_misuse;
  int lock_depth = 0;

  // The log's lines that start with one of the prefixes, in order.
  std::vector<std::string> lines_of(std::initializer_list<const char*> prefixes) const;
  // The speaker and wait lines.
  std::vector<std::string> sounds() const { return lines_of({"spk", "wait"}); }
  // The speaker, wait and lock lines.
  std::vector<std::string> sounds_and_locks() const {
    return lines_of({"spk", "wait", "lock", "unlock"});
  }

  void write_data_port(uint8_t value) override;
  void write_control_port(uint8_t value) override;
  uint8_t read_status_port() override;
  WallTime read_wall_clock() override { return wall_time; }
  CalendarDate read_date() override { return date; }
  TickHandler read_tick_handler() override;
  void install_tick_handler(TickHandler handler) override;
  void clear_screen() override;
  void move_cursor(uint8_t column, uint8_t row) override { screen.move_cursor(column, row); }
  void set_text_colour(uint8_t colour) override { screen.set_text_colour(colour); }
  void set_background_colour(uint8_t colour) override { screen.set_background_colour(colour); }
  void write_character(uint8_t cp437) override { screen.write_character(cp437); }
  void write_text(const char* cp437) override { screen.write_text(cp437); }
  void write_number(int32_t value, uint8_t width) override { screen.write_number(value, width); }
  uint8_t read_key() override;
  bool keys_ended() override { return keys_ended_; }
  void speaker_on(uint16_t frequency_hz) override;
  void speaker_off() override { note("spk off"); }
  void wait_milliseconds(uint16_t milliseconds) override;
  void lock_tick() override;
  void unlock_tick() override;
  void end_program(int exit_code) override { note("exit " + std::to_string(exit_code)); }
  void entry_dialog_changed(const EntryDialogState& state) override {
    entry_dialog_states.push_back(state);
    if (on_entry_dialog) on_entry_dialog(state);
  }

 private:
  void note(const std::string& line) {
    if (noting) log.push_back(line);
  }

  std::deque<uint8_t> keys_;
  bool keys_ended_ = false;
  TickHandler installed_ = start_handler();
};

// "D 0A": a port letter and a byte in two upper-case hex digits.
std::string port_line(char port, uint8_t value);

// The text of length cells of a screen row from a column on, as code page 437 bytes.
std::string screen_text(const TextScreen& screen, int column, int row, int length);

}  // namespace sb::testing
