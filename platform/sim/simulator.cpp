#include "simulator.h"

#include <sstream>

#include "dumps.h"
#include "script.h"
#include "script_end.h"

namespace sb {
namespace {

VirtualBoardConfig board_config(const ProgramInfo& program) {
  return VirtualBoardConfig{program.board.positions, program.board.inputs == BoardInputs::keypad};
}

bool sets_clock(const ScriptEvent& event) {
  return event.kind == EventKind::date || event.kind == EventKind::time;
}

}  // namespace

Simulator::Simulator(const ProgramInfo& program, SimulatorOptions options)
    : platform_(board_config(program), options.show_port), instance_(program.create(platform_)) {}

void Simulator::set_after_tick(std::function<void()> observer) {
  platform_.set_after_tick(std::move(observer));
}

void Simulator::apply(const ScriptEvent& event, std::ostream& trace) {
  switch (event.kind) {
    case EventKind::date:
      platform_.set_date(event.date);
      break;
    case EventKind::time:
      platform_.set_wall_clock(event.time);
      break;
    case EventKind::tick:
      if (event.sets_time) platform_.set_wall_clock(event.time);
      platform_.fire_tick();
      break;
    case EventKind::ticks:
      for (uint32_t tick = 0; tick < event.count; ++tick) {
        platform_.advance_wall_clock(event.step);
        platform_.fire_tick();
      }
      break;
    case EventKind::key:
      platform_.queue_keys(event.keys);
      break;
    case EventKind::buttons:
      platform_.board().set_buttons(event.value);
      break;
    case EventKind::status:
      platform_.board().set_status(event.value);
      break;
    case EventKind::keypad:
      platform_.board().set_keypad(event.value);
      break;
    case EventKind::dump_board:
      dump_board(platform_.board(), trace);
      break;
    case EventKind::dump_screen:
      dump_screen(platform_.screen(), trace);
      break;
    case EventKind::dump_attrs:
      dump_attrs(platform_.screen(), trace);
      break;
    case EventKind::dump_state:
      dump_state(instance_->match_record(), trace);
      break;
  }
}

int Simulator::run(std::istream& script, std::ostream& trace, std::ostream& errors) {
  const ParsedScript parsed = parse_script(script);
  if (!parsed.error.empty()) {
    errors << parsed.error << '\n';
    return simulation_bad_input;
  }
  platform_.attach(trace, errors);
  const std::vector<ScriptEvent>& events = parsed.events;
  size_t next = 0;
  // The date and the time given ahead of everything else hold from the program's start.
  while (next < events.size() && sets_clock(events[next])) apply(events[next++], trace);

  // While the program waits for a key, the events run one after the other until one of them
  // queues keys.
  platform_.set_event_pump([&] {
    while (next < events.size()) {
      const ScriptEvent& event = events[next++];
      apply(event, trace);
      if (event.kind == EventKind::key) return true;
    }
    return false;
  });
  try {
    run_program(platform_, instance_->definition());
  } catch (const ScriptEnded&) {
    // The program still runs; the script has nothing more for it.
  }
  platform_.set_event_pump({});
  // After the program has ended the rest of the script still runs against the platform.
  while (next < events.size()) apply(events[next++], trace);
  return simulation_ok;
}

std::string program_names() {
  std::string names;
  for (const ProgramInfo& program : program_catalogue()) {
    if (!names.empty()) names += ", ";
    names += program.name;
  }
  return names;
}

SimulationResult simulate(std::string_view program, std::string_view script,
                          SimulatorOptions options) {
  SimulationResult result;
  const ProgramInfo* info = find_program(program);
  if (info == nullptr) {
    result.status = simulation_bad_input;
    result.errors = "unknown program \"" + std::string(program) +
                    "\"; the programs are: " + program_names() + "\n";
    return result;
  }
  Simulator simulator(*info, options);
  std::istringstream input{std::string(script)};
  std::ostringstream trace;
  std::ostringstream errors;
  result.status = simulator.run(input, trace, errors);
  result.trace = trace.str();
  result.errors = errors.str();
  return result;
}

}  // namespace sb
