#pragma once
// The trace build's platform: every operation goes to the DOS platform, and what the program does
// there is logged in the simulator's trace format (port writes and reads, the hook, ticks, the
// speaker, waits, clears, the exit), together with what the program read, on lines starting with
// "#": the clock and the date, each key, and before each key the text memory as the simulator's
// "dump screen" and "dump attrs" print it. The log so converts into a simulator script and the
// trace the simulator must print for it.
//
// Waits are logged and return at once, as they do in the simulator: a main-context command then
// takes no time to speak of, and ticks come while the program waits for a key, the only place
// where the simulator runs them. A tick that comes anywhere else is marked "#busy".

#include <cstdint>

#include "dos_platform.h"
#include "forwarding_platform.h"
#include "trace_log.h"

namespace sb::dos {

class TracingPlatform final : public ForwardingPlatform {
 public:
  constexpr TracingPlatform(DosPlatform& dos, TraceLog& log)
      : ForwardingPlatform(dos), dos_(dos), log_(log) {}

  void begin(bool has_console);

  void write_data_port(uint8_t value) override;
  void write_control_port(uint8_t value) override;
  uint8_t read_status_port() override;
  WallTime read_wall_clock() override;
  CalendarDate read_date() override;
  TickHandler read_tick_handler() override;
  void install_tick_handler(TickHandler handler) override;
  void clear_screen() override;
  uint8_t read_key() override;
  void speaker_on(uint16_t frequency_hz) override;
  void speaker_off() override;
  void wait_milliseconds(uint16_t milliseconds) override;
  void end_program(int exit_code) override;

 private:
  // A code page 437 character as the simulator's screen dump writes it.
  struct Utf8Character {
    uint8_t length;
    char bytes[3];
  };

  static void traced_tick(void* context);
  void log_port(char port, uint8_t value);
  void log_screen();

  DosPlatform& dos_;  // the inner platform, for what only the DOS platform offers
  TraceLog& log_;
  TickHandler saved_;
  TickHandler program_tick_;
  Utf8Character utf8_characters_[256] = {};
  uint32_t ticks_ = 0;
  bool has_console_ = false;
  volatile bool waiting_for_key_ = false;
};

}  // namespace sb::dos
