#pragma once
// A platform that writes every operation into one log, in the words of the simulator's trace.
// Keys come from a list; before it hands out each key it fires the installed tick handler once,
// as the timer would while the main context waits.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "null_platform.h"
#include "runtime/platform.h"

namespace sb::testing {

inline std::string hex_line(const char* what, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%s %02X", what, value);
  return text;
}

class RecordingPlatform final : public NullPlatform {
 public:
  std::vector<std::string> log;
  std::deque<uint8_t> keys;
  TickHandler installed = start_handler();

  static void previous_tick(void*) {}
  static TickHandler start_handler() { return TickHandler{&previous_tick, nullptr}; }

  void write_data_port(uint8_t value) override { log.push_back(hex_line("D", value)); }
  void write_control_port(uint8_t value) override { log.push_back(hex_line("C", value)); }
  TickHandler read_tick_handler() override {
    log.push_back("hook saved");
    return installed;
  }
  void install_tick_handler(TickHandler handler) override {
    installed = handler;
    log.push_back(handler == start_handler() ? "hook restored" : "hook installed");
  }
  void clear_screen() override { log.push_back("cls"); }
  uint8_t read_key() override {
    installed();
    if (keys.empty()) {
      // A frame that reads past the keys it was given has lost its way out of the key loop.
      ADD_FAILURE() << "a key was read after the last one given";
      return 'x';
    }
    const uint8_t key = keys.front();
    keys.pop_front();
    log.push_back(hex_line("key", key));
    return key;
  }
  void speaker_on(uint16_t frequency_hz) override {
    log.push_back("spk " + std::to_string(frequency_hz));
  }
  void speaker_off() override { log.push_back("spk off"); }
  void wait_milliseconds(uint16_t milliseconds) override {
    log.push_back("wait " + std::to_string(milliseconds));
  }
  void lock_tick() override { log.push_back("lock"); }
  void unlock_tick() override { log.push_back("unlock"); }
  void end_program(int exit_code) override { log.push_back("exit " + std::to_string(exit_code)); }
};

}  // namespace sb::testing
