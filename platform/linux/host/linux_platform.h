#pragma once
// The platform operations on Linux. Ports go to a port back end and every data byte also to a
// shadow board that mirrors what was sent; the screen is a cell buffer, published after each tick
// for the terminal thread to draw; keys come from the terminal thread's queue; the tick is a
// thread of its own that runs the installed handler under the tick lock.
//
// The tick's own port and screen operations take no lock: the main context uses the port and the
// screen only while no handler is installed, and the port is closed only once the tick thread has
// ended. The main context's operations lock against the host's end and the screen's readers.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "board/virtual_board.h"
#include "ports/port_backend.h"
#include "runtime/platform.h"
#include "speakers/speaker.h"
#include "terminal/key_queue.h"
#include "text_screen.h"
#include "tick/tick_source.h"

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

  void entry_dialog_changed(const EntryDialogState& state) override {
    if (on_entry_dialog_) on_entry_dialog_(state);
  }

  // --- Host side ---

  // Runs inside every tick of an installed handler, under the tick lock, after the handler and
  // after the screen is published.
  void set_after_tick(std::function<void()> after_tick) { after_tick_ = std::move(after_tick); }
  // Inside the after-tick hook: whether the tick just run changed a cell of the screen.
  bool tick_changed_screen() const { return tick_changed_screen_; }
  // The processor the last tick ran on, -1 before the first; from any thread.
  int tick_processor() const { return tick_processor_.load(std::memory_order_relaxed); }
  // Called by end_program with the program's exit code.
  void set_on_end(std::function<void(int)> on_end) { on_end_ = std::move(on_end); }
  // Called on each change of the entry dialog's state, in the main context; it must not throw.
  void set_on_entry_dialog(std::function<void(const EntryDialogState&)> on_entry_dialog) {
    on_entry_dialog_ = std::move(on_entry_dialog);
  }

  void start_tick();
  // Removes the handler and ends the tick thread: once it returns no tick runs again.
  void stop_tick();
  // Ends the tick (stop_tick), silences the speaker, makes the exit writes (if any), releases the
  // port; later port writes are dropped, so these are the last.
  void close_port(const PortExitWrites* exit_writes);

  // The shadow board; only under the tick lock, or while no tick runs.
  const VirtualBoard& board() const { return board_; }
  // The screen as last published: after each tick that changed it, and after each screen
  // operation of the main context. From any thread.
  void copy_screen(ScreenCells& cells);
  // One more on every publication that changed a cell.
  uint64_t screen_version() const { return screen_version_.load(std::memory_order_acquire); }
  TickStats tick_stats() const { return tick_.stats(); }
  // How the tick thread got its priority; after start_tick.
  RealtimeGrant tick_realtime() const { return tick_.realtime(); }

 private:
  void run_tick();
  void write_data_through(uint8_t value);
  uint8_t read_status_through();
  // Screen operations: the tick's straight into the buffer, the main context's published at once.
  template <typename Operation>
  void on_screen(Operation operation);
  // Copies the buffer to the published cells if they differ; true then.
  bool publish_screen();

  std::unique_ptr<PortBackend> port_;
  std::mutex port_mutex_;  // the main context's port operations against close_port
  bool port_closed_ = false;
  VirtualBoard board_;

  std::unique_ptr<Speaker> speaker_;
  std::mutex speaker_mutex_;
  KeyQueue& keys_;

  TextScreen screen_;
  std::mutex screen_mutex_;  // over published_, and the main context's screen operations
  ScreenCells published_{};
  std::atomic<uint64_t> screen_version_{0};
  bool tick_changed_screen_ = false;  // the tick thread's own
  std::atomic<int> tick_processor_{-1};

  std::mutex tick_mutex_;
  TickHandler handler_;  // under tick_mutex_
  std::function<void()> after_tick_;
  std::function<void(int)> on_end_;
  std::function<void(const EntryDialogState&)> on_entry_dialog_;
  TickSource tick_;
};

}  // namespace sb
