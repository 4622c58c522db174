#pragma once
// The platform operations on an IBM PC under MS-DOS: the parallel port at 0x378 by IN and OUT,
// the clocks, the timer tick on INT 1Ch, the text screen in video memory, the BIOS keyboard, the
// speaker, the millisecond wait and the tick lock (interrupts off).
//
// Where the MS-DOS services would be unsafe, this platform does without them: inside the tick the
// wall clock comes from the BIOS tick count (DOS is not re-entrant and the main context may be
// inside it), and the tick runs after the timer interrupt has been acknowledged (tick_entry.S).
// Ctrl-C and Ctrl-Break are plain keys while a program runs: DOS never gets to end it with its
// tick still hooked.

#include <cstdint>

#include "dos_calls.h"
#include "runtime/platform.h"
#include "text_console.h"

namespace sb::dos {

inline constexpr uint16_t data_port = 0x378;
inline constexpr uint16_t status_port = 0x379;
inline constexpr uint16_t control_port = 0x37A;

class DosPlatform : public Platform {
 public:
  // Main context, before the program starts: takes Ctrl-C and Ctrl-Break from DOS and, for a
  // program with a console, prepares the text screen. end_program gives both back.
  void begin(bool has_console);

  // A key byte is there to read, so read_key returns at once.
  bool key_waiting() const;

  void write_data_port(uint8_t value) override;
  void write_control_port(uint8_t value) override;
  uint8_t read_status_port() override;
  WallTime read_wall_clock() override;
  // Inside the tick, the date read last in the main context: DOS cannot be called there.
  CalendarDate read_date() override;
  TickHandler read_tick_handler() override;
  void install_tick_handler(TickHandler handler) override;
  void clear_screen() override { console_.clear(); }
  void move_cursor(uint8_t column, uint8_t row) override { console_.move_cursor(column, row); }
  void set_text_colour(uint8_t colour) override { console_.set_text_colour(colour); }
  void set_background_colour(uint8_t colour) override { console_.set_background_colour(colour); }
  void write_character(uint8_t cp437) override { console_.write_character(cp437); }
  void write_text(const char* cp437) override { console_.write_text(cp437); }
  void write_number(int32_t value, uint8_t width) override { console_.write_number(value, width); }
  uint8_t read_key() override;
  void speaker_on(uint16_t frequency_hz) override;
  void speaker_off() override;
  void wait_milliseconds(uint16_t milliseconds) override;
  void lock_tick() override;
  void unlock_tick() override;
  // Every way out comes here: the tick unhooked if it still is, the speaker silent, Ctrl-C and
  // Ctrl-Break back with DOS, the cursor shown where the screen ends.
  void end_program(int exit_code) override;

 private:
  void hook_tick();
  void unhook_tick(FarPointer previous_tick_vector);

  TextConsole console_;
  CalendarDate date_;
  FarPointer replaced_tick_vector_;
  FarPointer replaced_break_vector_;
  FarPointer replaced_ctrl_c_vector_;
  bool replaced_break_checking_ = false;
  bool guarding_breaks_ = false;
  bool tick_hooked_ = false;
  bool scan_code_pending_ = false;
  uint8_t pending_scan_code_ = 0;
};

}  // namespace sb::dos
