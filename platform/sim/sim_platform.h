#pragma once
// The deterministic simulated platform. Everything runs on the caller's thread: the program's
// main context runs inside run_program, and when it waits for a key with none queued, read_key
// asks its event source to run the next script events. A tick event fires the installed handler
// right there, as the timer interrupt would while the main context waits for a key. It allocates
// nothing and writes its trace through a TextSink, so that it runs on any host.

#include <cstddef>
#include <cstdint>
#include <span>

#include "board/virtual_board.h"
#include "runtime/platform.h"
#include "text_io.h"
#include "text_screen.h"

namespace sb {

// The most keys waiting at once: more than one script line can give.
inline constexpr size_t sim_key_queue_capacity = 1024;
// The most status bytes given for the reads of one tick.
inline constexpr size_t max_status_bytes = 16;

class SimPlatform final : public Platform {
 public:
  // What runs the script: asked whenever the program waits for a key and none is queued.
  class EventSource {
   public:
    // Runs events until one queues keys (true) or there are none left (false).
    virtual bool run_events_until_keys() = 0;
    // Before each platform call of the main context once it has read every key queued, with the
    // calls it has made since it last read one (or since the program started): runs the ticks
    // placed there.
    virtual void before_main_call(uint32_t /*calls_since_key*/) {}

   protected:
    ~EventSource() = default;
  };

  // The host's undo, where a front end offers it: told of every tick lock the main context
  // takes, and asked to take the last command back when the undo key's command runs.
  class Undo {
   public:
    virtual void section_begins() = 0;
    virtual void section_ends() = 0;
    // Takes the newest command back and writes the trace line that says what it did.
    virtual void take_back(TextWriter& trace) = 0;

   protected:
    ~Undo() = default;
  };

  // Told after every run of a tick handler.
  class TickObserver {
   public:
    virtual void after_tick() = 0;

   protected:
    ~TickObserver() = default;
  };

  SimPlatform(VirtualBoardConfig board, bool trace_ports);
  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;

  // Where trace lines and error messages go; without a sink they are dropped.
  void attach(TextSink* trace, TextSink* errors);
  void set_event_source(EventSource* source) { events_ = source; }
  void set_tick_observer(TickObserver* observer) { tick_observer_ = observer; }

  // Driving the platform from the script.
  void queue_keys(std::span<const uint8_t> keys);
  void fire_tick();
  void set_wall_clock(WallTime time) { wall_time_ = time; }
  void advance_wall_clock(uint32_t hundredths);
  void set_date(CalendarDate date) { date_ = date; }
  // The board's inputs: the push buttons, the keypad, a raw status byte, or a byte for each
  // status read of a tick (the last also for the reads past it and outside a tick).
  void set_buttons(uint8_t value);
  void set_keypad(uint8_t keys);
  void set_status_reads(std::span<const uint8_t> reads);
  // From now on the undo key takes back commands through undo; null: the key does nothing.
  void set_undo(Undo* undo) { undo_ = undo; }

  VirtualBoard& board() { return board_; }
  const VirtualBoard& board() const { return board_; }
  const TextScreen& screen() const { return screen_; }
  // The handler that is on the tick before any program runs.
  static TickHandler start_handler();

  // Platform
  void write_data_port(uint8_t value) override;
  void write_control_port(uint8_t value) override;
  uint8_t read_status_port() override;
  WallTime read_wall_clock() override {
    begin_main_call();
    return wall_time_;
  }
  CalendarDate read_date() override {
    begin_main_call();
    return date_;
  }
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
  // Once the script has no more events while the program waits for a key.
  bool keys_ended() override {
    begin_main_call();
    return keys_ended_;
  }
  void take_back_last_command() override;
  void speaker_on(uint16_t frequency_hz) override;
  void speaker_off() override;
  void wait_milliseconds(uint16_t milliseconds) override;
  void lock_tick() override;
  void unlock_tick() override;
  void end_program(int exit_code) override;

 private:
  void trace_port(char port, uint8_t value);
  void report(Text message);
  // Every operation begins here: in the main context it counts the call, after the ticks placed
  // before it have run.
  void begin_main_call();

  VirtualBoard board_;
  TextScreen screen_;
  bool trace_ports_;
  TextWriter trace_{nullptr};
  TextWriter errors_{nullptr};
  EventSource* events_ = nullptr;
  TickObserver* tick_observer_ = nullptr;
  uint8_t keys_[sim_key_queue_capacity] = {};
  size_t first_key_ = 0;
  size_t key_count_ = 0;
  TickHandler installed_ = start_handler();
  WallTime wall_time_;
  CalendarDate date_;
  DecimalCounter ticks_;
  int lock_depth_ = 0;
  bool in_tick_ = false;
  bool keys_ended_ = false;
  uint32_t calls_since_key_ = 0;  // main-context calls since the last key read returned
  uint8_t status_reads_[max_status_bytes] = {};
  uint8_t status_read_count_ = 0;  // 0: the board answers the status reads
  uint8_t status_reads_done_ = 0;  // in the current tick
  Undo* undo_ = nullptr;
};

}  // namespace sb
