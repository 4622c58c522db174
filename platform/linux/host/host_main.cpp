#include "host/host_main.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "host/board_mode.h"
#include "host/end_signals.h"
#include "host/feature_table.h"
#include "host/host_features.h"
#include "program_board.h"
#include "support/host_context.h"
#include "support/host_notices.h"
#include "support/host_snapshot.h"
#include "support/wrapped_text.h"
#include "terminal/board_drawing.h"
#include "terminal/crash_restore.h"
#include "terminal/curses_terminal.h"
#include "terminal/key_legend.h"
#include "terminal/raw_key_terminal.h"
#include "terminal/terminal_type.h"
#include "tick/cpu_latency_hold.h"
#include "tick/tick_notices.h"

#ifndef SB_VERSION
#define SB_VERSION "0"
#endif

namespace sb {
namespace {

constexpr auto terminal_patience = std::chrono::milliseconds(1500);

std::string board_label(const HostOptions& options) {
  if (options.port.kind == PortChoice::Kind::virtual_board) return "Virtual board:";
  return "Board, as sent to " + options.port.text + ":";
}

// What a program without a console says on the terminal as it starts, since nothing else shows
// it: that it runs and where, what it does, and how it ends.
std::vector<std::string> running_note(const ProgramInfo& info, const HostOptions& options) {
  std::string where = "on " + options.port.text + ".";
  if (options.port.kind == PortChoice::Kind::virtual_board) {
    where = options.show_board ? "on the virtual board, drawn below."
                               : "on the virtual board (--show-board draws it).";
  }
  return {std::string(info.name) + " is running " + where,
          std::string("It ") + info.summary + ": press x to end it."};
}

BoardWiring board_wiring(BoardInputs inputs) {
  switch (inputs) {
    case BoardInputs::keypad: return BoardWiring::keypad;
    case BoardInputs::push_buttons: return BoardWiring::push_buttons;
    case BoardInputs::none: break;
  }
  return BoardWiring::outputs_only;
}

PortExitWrites exit_writes_of(const FrameProperties& properties) {
  PortExitWrites writes;
  writes.control = properties.uses_control_port;
  writes.control_value = control_port_exit_value;
  writes.data_value = properties.data_exit_value;
  return writes;
}

int refuse(const std::string& message) {
  write_wrapped(stderr, message);
  return exit_usage;
}

// Runs a step of the end that allocates. One that finds no memory is left out, so that the steps
// after it (the terminal given back, the process ended) still run.
template <typename Step>
void unless_out_of_memory(Step&& step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
  }
}

[[noreturn]] void wait_for_the_other_end() {
  while (true) std::this_thread::sleep_for(std::chrono::hours(1));
}

class LinuxHost {
 public:
  LinuxHost(const ProgramInfo& info, const HostOptions& options, EndSignals& signals,
            std::unique_ptr<PortBackend> port, std::unique_ptr<Speaker> speaker,
            std::shared_ptr<std::atomic<CursesTerminal*>> bell_target)
      : info_(info),
        options_(options),
        signals_(signals),
        bell_target_(std::move(bell_target)),
        hardware_port_(port.get()),
        port_failures_(port ? port->failure_count() : nullptr),
        sound_(speaker->description()),
        board_config_(board_config(info)),
        platform_(std::move(port), board_config_, std::move(speaker), keys_),
        features_(host_feature_table(), options),
        program_platform_(features_.program_platform(platform_)),
        program_(info.bind(store_, program_platform_)),
        drawing_(board_config_.positions, board_label(options)),
        context_{info_, program_.match_record(), platform_, snapshots_, options_, notices_} {}

  ~LinuxHost() { notices_.stop_watching(); }

  int run() {
    try {
      return start_and_run();
    } catch (const std::exception& failure) {
      // Only the start allocates or starts threads on this thread; what fails there ends the
      // program in order.
      if (terminal_ == nullptr) return refuse_start(std::string("cannot start: ") + failure.what());
      if (!end(EndCause::signal, 0)) wait_for_the_other_end();
      write_wrapped(stderr, std::string(info_.name) + ": cannot start: " + failure.what());
      return exit_usage;
    }
  }

 private:
  int start_and_run() {
    if (draws_screen()) {
      if (std::string problem = terminal_type_problem(std::getenv("TERM")); !problem.empty()) {
        return refuse_start(problem);
      }
    }
    if (hardware_port_ != nullptr) {
      crash_restore::remember_port(*hardware_port_, exit_writes_of(program_.properties()));
      notices_.watch(
          "port", [this] { return describe_port_failures(options_.port.text, *port_failures_); });
    }
    if (program_.console() != nullptr) {
      // The console programs beep: the operator is told where.
      notices_.note("sound: " + sound_);
      notices_.watch_mode([this, mode = BoardMode(context_.record.fields)] {
        return mode.line(snapshots_.latest());
      });
    }
    // ---- Host features start here, before the terminal is taken. ----
    features_.start(context_);
    if (!context_.refusal.empty()) return refuse_start(context_.refusal);

    if (program_.console() == nullptr) {
      for (const std::string& line : running_note(info_, options_)) notices_.note(line);
    }
    terminal_ = make_terminal();
    if (const Outcome<> started = terminal_->start(); !started.ok()) {
      terminal_.reset();
      return refuse_start(started.failure());
    }
    platform_.set_after_tick([this] { after_tick(); });
    platform_.set_on_end([this](int) { end(EndCause::operator_quit, 0); });
    platform_.set_on_entry_dialog([this](const EntryDialogState& state) { show_dialog(state); });
    // The tick's pages are locked before it runs. The tick thread first: a signal that waited
    // through the start ends it for good, and no later call starts it again.
    const MemoryLock memory = lock_tick_memory();
    platform_.start_tick();
    signals_.start([this](int signal) {
      if (end(EndCause::signal, signal)) {
        std::fflush(nullptr);
        _exit(signal_exit_base + signal);
      }
    });
    tell_what_the_tick_lacks(memory);
    return run_program(program_platform_, program_, &features_.start_hook());
  }

  // ---- ... and stop here when the program cannot start: nothing was drawn or written to the
  // port, whose claim is given back. ----
  int refuse_start(const std::string& reason) {
    features_.stop(context_);
    release_port(nullptr);
    write_wrapped(stderr, std::string(info_.name) + ": " + reason);
    return exit_usage;
  }

  // The console, or the board drawn for lamp-test, needs a terminal that can place the cursor.
  bool draws_screen() const { return program_.console() != nullptr || options_.show_board; }

  std::unique_ptr<Terminal> make_terminal() {
    const TerminalLost lost = [this] { signals_.request(SIGHUP); };
    const bool console = program_.console() != nullptr;
    if (!draws_screen()) return std::make_unique<RawKeyTerminal>(keys_, lost);
    CursesLayout layout;
    layout.console = console;
    layout.force_board = options_.show_board;
    drawing_.measure(layout.board_columns, layout.board_rows);
    if (console) layout.legend = key_legend_entries(info_.keys, context_.undo_offered);
    layout.title = info_.name;
    CursesSources sources;
    sources.copy_screen = [this](ScreenCells& cells) { platform_.copy_screen(cells); };
    sources.screen_version = [this] { return platform_.screen_version(); };
    sources.board_drawing_if_changed = [this](std::string& text) {
      return drawing_.draw_if_changed(text);
    };
    sources.notices = [this] { return notices_.shown(); };
    sources.notices_version = [this] { return notices_.version(); };
    sources.tick_processor = [this] { return platform_.tick_processor(); };
    auto terminal = std::make_unique<CursesTerminal>(layout, sources, keys_, lost);
    bell_target_->store(terminal.get());
    drawn_by_ = terminal.get();
    notices_.set_listener([terminal = drawn_by_] { terminal->wake(); });
    return terminal;
  }

  // The entry dialog's line below the console, from the state the dialog reports. Called from the
  // program's own code, which takes no exception: without the memory for the line, none is shown.
  void show_dialog(const EntryDialogState& state) noexcept {
    try {
      notices_.set_dialog(entry_dialog_line(state, info_.keys));
    } catch (...) {
      notices_.set_dialog({});
    }
  }

  // Without real-time priority or locked memory a loaded machine can hold the tick up: the
  // operator is told, with how to grant them.
  void tell_what_the_tick_lacks(const MemoryLock& memory) {
    const GrantAdvice advice = grant_advice_here(info_.name);
    notices_.set("realtime", realtime_notice(platform_.tick_realtime(), advice));
    notices_.set("memory", memory_notice(memory, platform_.tick_stats().stack_locked, advice));
  }

  // Inside the tick, under the tick lock. The terminal is woken only when it has something to
  // draw.
  void after_tick() {
    for (TickStep* step : context_.tick_steps) step->after_tick();
    snapshots_.publish(make_snapshot(platform_.board(), context_.record));
    const bool board_changed = drawing_.update(platform_.board().displayed_bytes());
    if ((board_changed || platform_.tick_changed_screen()) && drawn_by_ != nullptr) {
      drawn_by_->wake();
    }
  }

  // The one orderly end of every way out. The first caller runs it and gets true; a later one
  // from the main context waits for the process to end, one from the signal thread gets false.
  bool end(EndCause cause, int signal) {
    if (ending_.exchange(true)) {
      if (cause == EndCause::operator_quit) wait_for_the_other_end();
      return false;
    }
    platform_.stop_tick();
    // After "x" the program has made its exit writes itself; after a signal the host makes them.
    const PortExitWrites writes = exit_writes_of(program_.properties());
    release_port(cause == EndCause::signal ? &writes : nullptr);
    context_.end_cause = cause;
    context_.end_signal = signal;
    // Under the tick lock: a command of the main context may be storing into the record.
    platform_.lock_tick();
    TickSnapshot last = make_snapshot(platform_.board(), context_.record);
    platform_.unlock_tick();
    last.ended = true;
    snapshots_.publish(last);

    // ---- Host features stop here, in the reverse order of their start. ----
    features_.stop(context_);
    unless_out_of_memory([this] {
      if (port_failures_ != nullptr &&
          (port_failures_->failures() > 0 || port_failures_->dropped_frames() > 0)) {
        notices_.report_at_exit(describe_port_failures(options_.port.text, *port_failures_));
      }
    });

    bell_target_->store(nullptr);
    notices_.set_listener({});
    terminal_->stop(terminal_patience);
    // The screen is gone: what the operator must still read goes on the terminal below it.
    unless_out_of_memory([this] {
      for (const std::string& line : notices_.exit_report()) {
        write_wrapped(stderr, std::string(info_.name) + ": " + line);
      }
    });
    return true;
  }

  // The crash handler forgets the port first: once it is released it must not be written.
  void release_port(const PortExitWrites* writes) {
    crash_restore::forget_port();
    platform_.close_port(writes);
  }

  const ProgramInfo& info_;
  const HostOptions& options_;
  EndSignals& signals_;
  std::shared_ptr<std::atomic<CursesTerminal*>> bell_target_;
  // Taken from the port before it moves into the platform; null with the virtual board.
  PortBackend* const hardware_port_;
  const std::shared_ptr<const PortFailureCount> port_failures_;
  const std::string sound_;  // what the beeps sound on
  VirtualBoardConfig board_config_;
  KeyQueue keys_;
  LinuxPlatform platform_;
  HostFeatures features_;
  Platform& program_platform_;  // the platform, seen through the features that stand between
  ProgramStore store_;
  Program& program_;
  SnapshotChannel snapshots_;
  HostNotices notices_;
  BoardDrawing drawing_;
  HostContext context_;
  std::unique_ptr<Terminal> terminal_;
  CursesTerminal* drawn_by_ = nullptr;  // the terminal that draws the screen, if any
  std::atomic<bool> ending_{false};
};

}  // namespace

int run_linux_host(const char* program_name, int argc, char** argv) {
  const ProgramInfo* info = find_program(program_name);
  if (info == nullptr) {
    return refuse(std::string(program_name) + ": this program is not part of this build");
  }
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const ParsedCommandLine parsed = parse_host_options(args, host_feature_table());
  switch (parsed.action) {
    case HostAction::help:
      std::fputs(host_usage(info->name, info->summary, host_feature_table()).c_str(), stdout);
      return 0;
    case HostAction::version: std::printf("%s %s\n", info->name, SB_VERSION); return 0;
    case HostAction::refuse:
      // The reason and where the options are told: two lines that stay on a screen of 25.
      write_wrapped(stderr, std::string(info->name) + ": " + parsed.failure);
      std::fputs(usage_pointer(info->name).c_str(), stderr);
      return exit_usage;
    case HostAction::run: break;
  }
  // Before any thread starts, so that every thread inherits the blocked signals.
  EndSignals signals;
  crash_restore::install();

  std::unique_ptr<PortBackend> port;
  if (parsed.options.port.kind != PortChoice::Kind::virtual_board) {
    OpenedPort opened = open_hardware_port(parsed.options.port, board_wiring(info->board.inputs));
    if (!opened.ok()) return refuse(std::string(info->name) + ": " + opened.failure());
    port = std::move(opened.value());
  }
  // Held until the process ends.
  CpuLatencyHold latency_hold;
  if (parsed.options.hold_cpu_latency) {
    if (const Outcome<> held = latency_hold.hold(); !held.ok()) {
      return refuse(std::string(info->name) + ": " + held.failure());
    }
  }
  // The bell speaker rings through the terminal thread, which exists only later.
  auto bell_target = std::make_shared<std::atomic<CursesTerminal*>>(nullptr);
  OpenedSpeaker speaker = open_speaker(parsed.options.speaker, [bell_target] {
    if (CursesTerminal* terminal = bell_target->load()) terminal->ring_bell();
  });
  if (!speaker.ok()) return refuse(std::string(info->name) + ": " + speaker.failure());
  LinuxHost host(*info, parsed.options, signals, std::move(port), std::move(speaker.value()),
                 bell_target);
  const int status = host.run();
  // Every way out ends here or in the signal thread's _exit: the threads that are left (the
  // signal thread, a terminal thread stuck in a write) must not see the host torn down.
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace sb
