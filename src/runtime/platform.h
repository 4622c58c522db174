#pragma once
// The operations through which every program reaches the machine. The core calls nothing else:
// a host platform (the simulator, Linux, MS-DOS) implements this interface.

#include <cstdint>

#include "runtime/entry_dialog_state.h"

namespace sb {

// The wall clock as one read gives it.
struct WallTime {
  uint16_t hour = 0;        // 0..23
  uint16_t minute = 0;      // 0..59
  uint16_t second = 0;      // 0..59
  uint16_t hundredths = 0;  // 0..99
};

// The date as one read gives it.
struct CalendarDate {
  uint16_t year = 2000;
  uint16_t month = 1;    // 1..12
  uint16_t day = 1;      // 1..31
  uint16_t weekday = 6;  // 0..6, 0 = Sunday
};

// A routine hooked on the periodic timer tick. The context is the program's own static record
// set; the routine itself takes no arguments of the tick and returns nothing.
struct TickHandler {
  void (*routine)(void* context) = nullptr;
  void* context = nullptr;

  void operator()() const {
    if (routine != nullptr) routine(context);
  }
  friend bool operator==(const TickHandler&, const TickHandler&) = default;
};

class Platform {
 public:
  // Parallel port: the data and control registers are written, the status register read. Every
  // write reaches the port at once and in program order.
  virtual void write_data_port(uint8_t value) = 0;
  virtual void write_control_port(uint8_t value) = 0;
  virtual uint8_t read_status_port() = 0;

  // Clocks. Both are callable inside the tick.
  virtual WallTime read_wall_clock() = 0;
  virtual CalendarDate read_date() = 0;

  // The periodic tick, about 18.2 per second. Installing a handler replaces the one in place;
  // once install_tick_handler returns, no tick of the replaced handler is running or will run.
  virtual TickHandler read_tick_handler() = 0;
  virtual void install_tick_handler(TickHandler handler) = 0;

  // The 80 x 25 text screen, in code page 437. Columns 1..80, rows 1..25. A write advances the
  // cursor and wraps from column 80 to column 1 of the next row; numbers are right-aligned in
  // their width and padded with blanks on the left, a wider number is written whole.
  virtual void clear_screen() = 0;
  virtual void move_cursor(uint8_t column, uint8_t row) = 0;
  virtual void set_text_colour(uint8_t colour) = 0;        // 0..15
  virtual void set_background_colour(uint8_t colour) = 0;  // taken modulo 8
  virtual void write_character(uint8_t cp437) = 0;
  virtual void write_text(const char* cp437) = 0;  // a NUL-terminated code page 437 string
  virtual void write_number(int32_t value, uint8_t width) = 0;

  // Waits until a key is there and returns one byte: its character code, or 0 followed on the next
  // read by the scan code for a key without a character. Nothing is echoed.
  virtual uint8_t read_key() = 0;
  // True once the keys have ended for good; the read that found them ended returned 0. A real
  // keyboard never ends: only the simulator's does, when its script has no more events.
  virtual bool keys_ended() { return false; }

  // The operator's undo key, which a host may offer as a service of its own: it takes back the
  // last keyboard command that changed the match record. Called by the key dispatch of the main
  // context, never by the tick. Where the host offers no undo the key does nothing.
  virtual void take_back_last_command() {}

  // The speaker and a millisecond wait that does not depend on the tick.
  virtual void speaker_on(uint16_t frequency_hz) = 0;
  virtual void speaker_off() = 0;
  virtual void wait_milliseconds(uint16_t milliseconds) = 0;

  // The lock that keeps a tick and a main-context command apart. The platform holds it around
  // every tick; a main-context command holds it for its tests and stores only, never while it
  // waits for a key or beeps. Not recursive.
  virtual void lock_tick() = 0;
  virtual void unlock_tick() = 0;

  // The program has finished with this exit code; the platform releases what it holds. The
  // program frame returns the code to its caller right after.
  virtual void end_program(int exit_code) = 0;

  // The entry dialog's state, on each of its changes, in the main context and outside the tick
  // lock. A host may show it to the operator; the default does nothing.
  virtual void entry_dialog_changed(const EntryDialogState&) {}

 protected:
  ~Platform() = default;
};

}  // namespace sb
