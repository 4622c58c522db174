#pragma once
// A platform for unit tests: keys from a queue, a text screen, the status byte as set, and a log
// of the port writes, speaker, waits and tick-lock calls in the order they happened. It notes
// every wait for a key and every beep made while the tick lock is held.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/platform.h"
#include "text_screen.h"

namespace sb::testing {

// Thrown by read_key when the queue is empty: the code under test waits on for a key.
struct NoMoreKeys {};

class FakePlatform final : public Platform {
 public:
  void queue_keys(std::initializer_list<uint8_t> keys) { keys_.insert(keys_.end(), keys); }
  void queue_text(const std::string& text) { keys_.insert(keys_.end(), text.begin(), text.end()); }
  size_t keys_left() const { return keys_.size(); }

  // Runs before every key read, as a tick would while the main context waits.
  std::function<void()> before_key_read;

  std::vector<std::string> log;          // "D 0A", "C FF", "spk 440", "wait 100", "lock", ...
  std::vector<std::string> lock_misuse;  // what happened while the lock was held that must not
  std::vector<uint8_t> data_writes;
  uint8_t status = 0x7F;  // every input line idle
  WallTime wall_time;
  CalendarDate date;
  TextScreen screen;
  int lock_depth = 0;

  // The log without the port lines.
  std::vector<std::string> sounds_and_locks() const;
  // The log's speaker and wait lines only.
  std::vector<std::string> sounds() const;

  void write_data_port(uint8_t value) override;
  void write_control_port(uint8_t value) override;
  uint8_t read_status_port() override { return status; }
  WallTime read_wall_clock() override { return wall_time; }
  CalendarDate read_date() override { return date; }
  TickHandler read_tick_handler() override { return installed_; }
  void install_tick_handler(TickHandler handler) override { installed_ = handler; }
  void clear_screen() override { screen.clear(); }
  void move_cursor(uint8_t column, uint8_t row) override { screen.move_cursor(column, row); }
  void set_text_colour(uint8_t colour) override { screen.set_text_colour(colour); }
  void set_background_colour(uint8_t colour) override { screen.set_background_colour(colour); }
  void write_character(uint8_t cp437) override { screen.write_character(cp437); }
  void write_text(const char* cp437) override { screen.write_text(cp437); }
  void write_number(int32_t value, uint8_t width) override { screen.write_number(value, width); }
  uint8_t read_key() override;
  void speaker_on(uint16_t frequency_hz) override;
  void speaker_off() override;
  void wait_milliseconds(uint16_t milliseconds) override;
  void lock_tick() override;
  void unlock_tick() override;
  void end_program(int exit_code) override { log.push_back("exit " + std::to_string(exit_code)); }

 private:
  std::deque<uint8_t> keys_;
  TickHandler installed_;
};

// The text of n cells of a screen row from a column on.
std::string screen_text(const TextScreen& screen, int column, int row, int length);

}  // namespace sb::testing
