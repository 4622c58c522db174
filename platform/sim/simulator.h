#pragma once
// Runs one program on the simulated platform from an event script and writes a trace of what
// the program did: port writes and reads, the tick hook, speaker, waits, screen clears, the exit.

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "board/virtual_board.h"
#include "programs/catalogue.h"
#include "runtime/record_fields.h"
#include "sim_platform.h"
#include "text_screen.h"

namespace sb {

struct ScriptEvent;

struct SimulatorOptions {
  bool show_port = true;  // the D, C and S lines of the trace
};

struct SimulationResult {
  int status = 0;
  std::string trace;
  std::string errors;
};

inline constexpr int simulation_ok = 0;
inline constexpr int simulation_bad_input = 2;

class Simulator {
 public:
  explicit Simulator(const ProgramInfo& program, SimulatorOptions options = {});

  // Runs one script: trace lines to trace, messages to errors. Returns simulation_ok, or
  // simulation_bad_input for a malformed line (nothing runs then). One script per Simulator.
  int run(std::istream& script, std::ostream& trace, std::ostream& errors);

  const VirtualBoard& board() const { return platform_.board(); }
  const TextScreen& screen() const { return platform_.screen(); }
  RecordView match_record() { return instance_->match_record(); }
  // Called after every tick handler run (for invariant checks by fuzzers and soak tests).
  void set_after_tick(std::function<void()> observer);

 private:
  void apply(const ScriptEvent& event, std::ostream& trace);

  SimPlatform platform_;
  std::unique_ptr<ProgramInstance> instance_;
};

// Runs the named program on one script. An unknown name gives simulation_bad_input and a message
// that lists the names there are.
SimulationResult simulate(std::string_view program, std::string_view script,
                          SimulatorOptions options = {});

// "name1, name2, ...": the programs the simulator can run.
std::string program_names();

}  // namespace sb
