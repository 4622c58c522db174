#pragma once
// Runs one program on the simulated platform from an event script and writes a trace of what
// the program did: port writes and reads, the tick hook, speaker, waits, screen clears, the exit.
// It allocates nothing: a host gives the script through a LineSource and takes the trace and the
// messages through TextSinks.

#include "board/virtual_board.h"
#include "programs/catalogue.h"
#include "runtime/program_frame.h"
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

// The most fields a script puts back before the start.
inline constexpr size_t max_start_fields = 32;

class Simulator final : private SimPlatform::EventSource, private StartHook {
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
  // The host's undo, for scripts that turn it on: a SimUndo of this simulator's match record
  // (match_record()), which must outlive the run. Without one an "undo on" line is refused.
  void offer_undo(SimPlatform::Undo& undo) { undo_ = &undo; }

 private:
  struct StartField {
    uint8_t field;
    int32_t value;
  };

  bool run_events_until_keys() override;
  void before_main_call(uint32_t calls_since_key) override;
  void after_start_values() override;
  // Reads the whole script and reports its first malformed line, with its number. True when
  // every line is understood.
  bool check_script(LineSource& script, TextWriter& errors);
  // Reads lines until the next event; false after the last line.
  bool read_event();
  void apply(const ScriptEvent& event, TextWriter& trace);
  // The field of the match record that a field line names, or -1.
  int find_field(const char* name);

  SimPlatform platform_;
  ProgramStore store_;
  Program& program_;
  SimPlatform::Undo* undo_ = nullptr;
  LineSource* script_ = nullptr;
  TextWriter trace_{nullptr};
  TextWriter errors_{nullptr};
  ScriptEvent event_;
  bool has_event_ = false;
  uint32_t event_line_ = 0;  // the line of event_
  uint32_t lines_read_ = 0;
  bool started_ = false;  // the program has begun: field lines store at once
  uint32_t calls_at_key_wait_ = 0;
  StartField start_fields_[max_start_fields];  // the first start_field_count_ of them
  uint8_t start_field_count_ = 0;
};

static_assert(sim_key_queue_capacity >= max_script_line, "a key line fits the key queue");
static_assert(max_status_bytes >= max_status_reads, "a status line fits the status reads");

}  // namespace sb
