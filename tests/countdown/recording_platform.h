#pragma once
// A platform for the countdown unit tests: settable clock, status port and keys, and a log of the
// lock and the speaker, which notes any beep made while the tick lock is held.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "null_platform.h"
#include "runtime/platform.h"

namespace sb::testing {

class RecordingPlatform final : public NullPlatform {
 public:
  void write_data_port(uint8_t value) override { data_writes.push_back(value); }
  uint8_t read_status_port() override { return status; }
  WallTime read_wall_clock() override { return now; }
  TickHandler read_tick_handler() override { return handler; }
  void install_tick_handler(TickHandler installed) override { handler = installed; }
  // A read past the keys given means the code under test waits on for a key that never comes.
  uint8_t read_key() override {
    if (keys.empty()) throw NoMoreKeys{};
    const uint8_t key = keys.front();
    keys.pop_front();
    return key;
  }
  void speaker_on(uint16_t) override {
    if (lock_depth > 0) beeps_under_lock = true;
  }
  void wait_milliseconds(uint16_t milliseconds) override {
    log.push_back("beep " + std::to_string(milliseconds));
  }
  void lock_tick() override {
    ++lock_depth;
    log.push_back("lock");
  }
  void unlock_tick() override {
    --lock_depth;
    log.push_back("unlock");
  }

  // The status byte under which read_input_lines gives value: (status ^ 0x7F) >> 4 == value.
  void press_buttons(uint8_t value) { status = static_cast<uint8_t>((value << 4) ^ 0x7F); }

  std::vector<std::string> beeps() const {
    std::vector<std::string> only;
    for (const std::string& entry : log) {
      if (entry.rfind("beep", 0) == 0) only.push_back(entry);
    }
    return only;
  }

  WallTime now;
  uint8_t status = 0x7F;  // no button pressed
  std::deque<uint8_t> keys;
  TickHandler handler;
  std::vector<uint8_t> data_writes;
  std::vector<std::string> log;
  int lock_depth = 0;
  bool beeps_under_lock = false;
};

}  // namespace sb::testing
