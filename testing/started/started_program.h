#pragma once
// One program of the catalogue, created on a platform and brought to the state its first tick
// finds: console drawn, lines reset, start values stored, and the match clock started when the
// program has one. Its tick can then be called directly.

#include "programs/catalogue.h"

namespace sb::bench {

inline constexpr uint8_t start_stop_key = ' ';

class StartedProgram {
 public:
  // `queue_key` hands one key to the platform's keyboard before the program reads it.
  template <typename QueueKey>
  StartedProgram(const ProgramInfo& info, Platform& platform, QueueKey&& queue_key)
      : program_(info.bind(store_, platform)) {
    ConsoleProgram* console = program_.console();
    if (console != nullptr) console->draw_console();
    program_.reset_lines();
    if (console != nullptr) {
      console->store_start_values();
      queue_key(start_stop_key);
      uint8_t last_key = 0;
      console->dispatch_key(last_key);
    }
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  void tick() { program_.tick(); }
  // One run of the key dispatch on keys the caller has queued: one command, with the digits of
  // its entry dialog.
  void dispatch_key() {
    uint8_t last_key = 0;
    if (ConsoleProgram* console = program_.console()) console->dispatch_key(last_key);
  }
  RecordView match_record() { return program_.match_record(); }

 private:
  ProgramStore store_;
  Program& program_;
};

}  // namespace sb::bench
