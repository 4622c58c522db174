#pragma once
// A program as the program frame runs it: its fixed frame properties and its steps. This is the
// one layer between a host and a program: a host gets a Program from the catalogue and hands it
// to run_program.

#include <cstdint>

#include "runtime/record_fields.h"

namespace sb {

struct FrameProperties {
  bool uses_control_port = false;  // writes 0 to the control port at start and 255 at exit
  uint8_t data_exit_value = 0;     // the data-port byte left at exit
};

class ConsoleProgram;

class Program {
 public:
  virtual FrameProperties properties() const = 0;
  // The console steps, or null for a program without a console (it only waits for "x").
  virtual ConsoleProgram* console() { return nullptr; }
  // Every line variable to 0, without a port write.
  virtual void reset_lines() = 0;
  // The TickHandler's step list.
  virtual void tick() = 0;
  // The match record and its fields; empty for a program without one.
  virtual RecordView match_record() = 0;

 protected:
  ~Program() = default;
};

// A program with a console: it draws the console, keeps a match record and dispatches keys.
class ConsoleProgram : public Program {
 public:
  ConsoleProgram* console() final { return this; }
  // The mask, then the date line.
  virtual void draw_console() = 0;
  // The match record's start values.
  virtual void store_start_values() = 0;
  // Reads the next key into last_key and performs what it is bound to.
  virtual void dispatch_key(uint8_t& last_key) = 0;

 protected:
  ~ConsoleProgram() = default;
};

}  // namespace sb
