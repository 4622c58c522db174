#pragma once
// The platform operations on Linux. Ports go to a port back end and every data byte also to a
// shadow board that mirrors what was sent; the screen is a cell buffer that the terminal thread
// draws; keys come from the terminal thread's queue; the tick is a thread of its own that runs
// the installed handler under the tick lock.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "board/virtual_board.h"
#include "key_queue.h"
#include "port_backend.h"
#include "runtime/platform.h"
#include "speaker.h"
#include "text_screen.h"
#include "tick_source.h"

namespace sb {

class LinuxPlatform final : public Platform {
 public:
  // port may be null: the shadow board then answers the status reads (the virtual board).
  LinuxPlatform(std::unique_ptr<PortBackend> port, VirtualBoardConfig board,
                std::unique_ptr<Speaker> speaker, KeyQueue& keys,
                TickPeriod period = pc_timer_period);
  ~LinuxPlatform();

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

  void speaker_on(uint16_t frequency_hz) override;
  void speaker_off() override;
  void wait_milliseconds(uint16_t milliseconds) override;

  void lock_tick() override;
  void unlock_tick() override;

  void end_program(int exit_code) override;

  // --- Host side ---

  // Runs inside every tick of an installed handler, under the tick lock, after the handler.
  void set_after_tick(std::function<void()> after_tick) { after_tick_ = std::move(after_tick); }
  // Called by end_program with the program's exit code.
  void set_on_end(std::function<void(int)> on_end) { on_end_ = std::move(on_end); }

  void start_tick();
  // Removes the handler and ends the tick thread: once it returns no tick runs again.
  void stop_tick();
  // Silences the speaker, makes the exit writes (if any), releases the port; later port writes
  // are dropped, so these are the last.
  void close_port(const PortExitWrites* exit_writes);

  // The shadow board; only under the tick lock, or while no tick runs.
  const VirtualBoard& board() const { return board_; }
  void copy_screen(ScreenCells& cells);
  TickStats tick_stats() const { return tick_.stats(); }

 private:
  void run_tick();

  std::unique_ptr<PortBackend> port_;
  std::mutex port_mutex_;
  bool port_closed_ = false;
  VirtualBoard board_;

  std::unique_ptr<Speaker> speaker_;
  std::mutex speaker_mutex_;
  KeyQueue& keys_;

  std::mutex screen_mutex_;
  TextScreen screen_;

  std::mutex tick_mutex_;
  TickHandler handler_;  // under tick_mutex_
  std::function<void()> after_tick_;
  std::function<void(int)> on_end_;
  TickSource tick_;
};

}  // namespace sb
