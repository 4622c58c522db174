#pragma once
// Runs one program on the simulated platform from an event script and writes a trace of what
// the program did: port writes and reads, the tick hook, speaker, waits, screen clears, the exit.
// It allocates nothing: a host gives the script through a LineSource and takes the trace and the
// messages through TextSinks.

#include "board/virtual_board.h"
#include "programs/catalogue.h"
#include "runtime/record_fields.h"
#include "script.h"
#include "sim_platform.h"
#include "text_io.h"
#include "text_screen.h"

namespace sb {

struct SimulatorOptions {
  bool show_port = true;  // the D, C and S lines of the trace
};

inline constexpr int simulation_ok = 0;
inline constexpr int simulation_bad_input = 2;

class Simulator final : private SimPlatform::EventSource {
 public:
  explicit Simulator(const ProgramInfo& program, SimulatorOptions options = {});
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Runs one script: trace lines to trace, messages to errors. Returns simulation_ok, or
  // simulation_bad_input for a malformed line (nothing runs then). One script per Simulator.
  int run(LineSource& script, TextSink& trace, TextSink& errors);

  const VirtualBoard& board() const { return platform_.board(); }
  const TextScreen& screen() const { return platform_.screen(); }
  RecordView match_record() { return program_.match_record(); }
  // Told after every tick handler run (for invariant checks by fuzzers and soak tests).
  void set_tick_observer(SimPlatform::TickObserver* observer) {
    platform_.set_tick_observer(observer);
  }

 private:
  bool run_events_until_keys() override;
  // Reads lines until the next event; false after the last line.
  bool read_event();
  void apply(const ScriptEvent& event, TextWriter& trace);

  SimPlatform platform_;
  ProgramStore store_;
  Program& program_;
  LineSource* script_ = nullptr;
  TextWriter trace_{nullptr};
  ScriptEvent event_;
  bool has_event_ = false;
};

static_assert(sim_key_queue_capacity >= max_script_line, "a key line fits the key queue");

}  // namespace sb
