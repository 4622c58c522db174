#pragma once
// The Linux platform as a program sees it when the host records its inputs (--record) or offers
// the undo (--undo): every operation goes on to the Linux platform, and on the way
// - each input the program takes in is added to the recording's ring: the date and the wall
//   clock each read returns, every status-port byte, every key byte, each tick as it begins,
//   with where the main context then was: how many platform calls it had made since it last
//   read a key, and whether it was waiting for the next;
// - each tick lock the main context takes is shown to the undo's journal, and the undo key's
//   command takes the newest command back, under the tick lock.
// Where the main context is, is kept exact against the tick: a call that takes the tick lock
// counts as made once it holds the lock, and is counted before it releases it; the main context
// adds its inputs under the tick lock, and so, while recording, makes its port writes there too
// (the control port's exit value of countup-horn-console falls between two ticks, never inside
// one's frame).

#include <atomic>
#include <cstdint>

#include "command_journal.h"
#include "forwarding_platform.h"
#include "record/input_ring.h"

namespace sb {

// Told on the main context about the undo: what it took back, and the first key after it.
class UndoListener {
 public:
  virtual void taken_back(const UndoResult& result) = 0;
  virtual void next_key() = 0;

 protected:
  ~UndoListener() = default;
};

class TappedPlatform final : public ForwardingPlatform {
 public:
  explicit TappedPlatform(Platform& inner) : ForwardingPlatform(inner) {}

  // Before the program runs. Its inputs go into ring; with start_record, the record's every
  // field is added once the tick is installed (a match that a host step put back).
  void record_into(InputRing* ring, RecordView start_record);
  // Before the program runs: the undo key takes back through journal.
  void offer_undo(CommandJournal* journal, UndoListener* listener);
  // Once no tick runs any more, from any thread: no further input is added.
  void stop_recording();

  void write_data_port(uint8_t value) override;
  void write_control_port(uint8_t value) override;
  uint8_t read_status_port() override;
  WallTime read_wall_clock() override;
  CalendarDate read_date() override;
  TickHandler read_tick_handler() override;
  void install_tick_handler(TickHandler handler) override;
  void clear_screen() override;
  void move_cursor(uint8_t column, uint8_t row) override;
  void set_text_colour(uint8_t colour) override;
  void set_background_colour(uint8_t colour) override;
  void write_character(uint8_t cp437) override;
  void write_text(const char* cp437) override;
  void write_number(int32_t value, uint8_t width) override;
  uint8_t read_key() override;
  bool keys_ended() override;
  void take_back_last_command() override;
  void speaker_on(uint16_t frequency_hz) override;
  void speaker_off() override;
  void wait_milliseconds(uint16_t milliseconds) override;
  void lock_tick() override;
  void unlock_tick() override;
  void end_program(int exit_code) override;

 private:
  static void run_tick(void* self);
  // In the main context: one more call made.
  void call_made();
  // Under the tick lock.
  void add(const RecordedInput& input);
  bool recording() const { return ring_ != nullptr; }
  // Runs step under the tick lock from the main context, which may hold it already.
  template <typename Step>
  void under_tick_lock(Step step);

  InputRing* ring_ = nullptr;
  RecordView start_record_;
  bool stopped_ = false;  // under the tick lock
  CommandJournal* journal_ = nullptr;
  UndoListener* undo_listener_ = nullptr;
  TickHandler program_handler_;  // the program's own, run by run_tick; under the tick lock
  // The main context's place: its calls since it last read a key, times two, plus one while it
  // waits for a key. Written by the main context, read by the tick under the tick lock.
  std::atomic<uint32_t> place_{0};
  uint32_t calls_ = 0;            // main context only
  bool main_holds_lock_ = false;  // main context only
};

}  // namespace sb
