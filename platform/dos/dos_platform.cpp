#include "dos_platform.h"

#include "pc_timer.h"
#include "real_mode.h"
#include "runtime/key_table.h"

extern "C" {
void sb_dos_int08_entry();
void sb_dos_int1c_entry();
void sb_dos_ignore_interrupt();
extern uint32_t sb_dos_previous_int08;
void sb_dos_run_tick();
}

namespace sb::dos {
namespace {

constexpr uint8_t timer_interrupt = 0x08;
constexpr uint8_t user_tick_interrupt = 0x1C;
constexpr uint8_t ctrl_break_interrupt = 0x1B;
constexpr uint8_t ctrl_c_interrupt = 0x23;

// The program's handler, run by sb_dos_run_tick from the timer interrupt.
constinit TickHandler program_tick;
constinit bool in_tick = false;

// A TickHandler never run: its context carries the INT 1Ch vector that was in place before.
void previous_vector(void*) {}

TickHandler as_tick_handler(FarPointer vector) {
  return TickHandler{&previous_vector,
                     reinterpret_cast<void*>(uintptr_t{vector.segment} << 16 | vector.offset)};
}

FarPointer as_vector(TickHandler handler) {
  const auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handler.context));
  return FarPointer{static_cast<uint16_t>(bits), static_cast<uint16_t>(bits >> 16)};
}

FarPointer own_routine(void (*routine)()) { return FarPointer{offset_of(routine), own_segment()}; }

}  // namespace

void DosPlatform::begin(bool has_console) {
  // INT 23h first: from then on a Ctrl-C that DOS sees while these calls run ends nothing.
  replaced_ctrl_c_vector_ = get_vector(ctrl_c_interrupt);
  set_vector(ctrl_c_interrupt, own_routine(&sb_dos_ignore_interrupt));
  replaced_break_checking_ = get_break_checking();
  set_break_checking(false);
  replaced_break_vector_ = get_vector(ctrl_break_interrupt);
  set_vector(ctrl_break_interrupt, own_routine(&sb_dos_ignore_interrupt));
  guarding_breaks_ = true;
  if (has_console) console_.prepare();
}

bool DosPlatform::key_waiting() const { return scan_code_pending_ || bios_key_waiting(); }

void DosPlatform::write_data_port(uint8_t value) { out_byte(data_port, value); }
void DosPlatform::write_control_port(uint8_t value) { out_byte(control_port, value); }
uint8_t DosPlatform::read_status_port() { return in_byte(status_port); }

WallTime DosPlatform::read_wall_clock() { return time_of_day(bios_tick_count()); }

CalendarDate DosPlatform::read_date() {
  if (!in_tick) {
    const DosDate date = get_date();
    date_ = CalendarDate{date.year, date.month, date.day, date.weekday};
  }
  return date_;
}

TickHandler DosPlatform::read_tick_handler() {
  return as_tick_handler(get_vector(user_tick_interrupt));
}

void DosPlatform::install_tick_handler(TickHandler handler) {
  if (handler.routine == &previous_vector) {
    if (tick_hooked_) unhook_tick(as_vector(handler));
    return;
  }
  {
    const InterruptsOff off;
    program_tick = handler;
  }
  if (!tick_hooked_) hook_tick();
}

void DosPlatform::hook_tick() {
  replaced_tick_vector_ = get_vector(user_tick_interrupt);
  const FarPointer timer = get_vector(timer_interrupt);
  sb_dos_previous_int08 = uint32_t{timer.segment} << 16 | timer.offset;
  set_vector(user_tick_interrupt, own_routine(&sb_dos_int1c_entry));
  set_vector(timer_interrupt, own_routine(&sb_dos_int08_entry));
  tick_hooked_ = true;
}

void DosPlatform::unhook_tick(FarPointer previous_tick_vector) {
  // The timer interrupt first: after that no tick of the program can start.
  set_vector(timer_interrupt, FarPointer{static_cast<uint16_t>(sb_dos_previous_int08),
                                         static_cast<uint16_t>(sb_dos_previous_int08 >> 16)});
  set_vector(user_tick_interrupt, previous_tick_vector);
  tick_hooked_ = false;
}

uint8_t DosPlatform::read_key() {
  if (scan_code_pending_) {
    scan_code_pending_ = false;
    return pending_scan_code_;
  }
  const uint16_t key = bios_read_key();
  const auto character = static_cast<uint8_t>(key);
  if (character == extended_key_prefix) {
    pending_scan_code_ = static_cast<uint8_t>(key >> 8);
    scan_code_pending_ = true;
  }
  return character;
}

void DosPlatform::speaker_on(uint16_t frequency_hz) { dos::speaker_on(frequency_hz); }
void DosPlatform::speaker_off() { dos::speaker_off(); }
void DosPlatform::wait_milliseconds(uint16_t milliseconds) { dos::wait_milliseconds(milliseconds); }
void DosPlatform::lock_tick() { disable_interrupts(); }
void DosPlatform::unlock_tick() { enable_interrupts(); }

void DosPlatform::end_program(int) {
  if (tick_hooked_) unhook_tick(replaced_tick_vector_);
  dos::speaker_off();
  console_.restore();
  if (guarding_breaks_) {
    // Both vectors back while BREAK is still off, so that no call of these finds a Ctrl-C; one
    // still in the keyboard buffer is DOS's from here on.
    set_vector(ctrl_break_interrupt, replaced_break_vector_);
    set_vector(ctrl_c_interrupt, replaced_ctrl_c_vector_);
    set_break_checking(replaced_break_checking_);
    guarding_breaks_ = false;
  }
}

}  // namespace sb::dos

extern "C" void sb_dos_run_tick() {
  sb::dos::in_tick = true;
  sb::dos::program_tick();
  sb::dos::in_tick = false;
}
