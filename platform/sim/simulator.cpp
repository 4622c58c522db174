#include "simulator.h"

#include "dumps.h"
#include "runtime/program_frame.h"

namespace sb {
namespace {

VirtualBoardConfig board_config(const ProgramInfo& program) {
  return VirtualBoardConfig{program.board.positions, program.board.inputs == BoardInputs::keypad};
}

bool sets_clock(const ScriptEvent& event) {
  return event.kind == EventKind::date || event.kind == EventKind::time;
}

// Reads the whole script and reports its first malformed line, with its number. True when every
// line is understood.
bool check_script(LineSource& script, ScriptEvent& event, TextWriter& errors) {
  uint32_t number = 0;
  for (Text line; script.next_line(line);) {
    ++number;
    ScriptError error;
    if (parse_script_line(line, event, error) != LineKind::malformed) continue;
    if (line.size <= max_script_line && !line.empty() && line[line.size - 1] == '\r') {
      line = line.part(0, line.size - 1);
    }
    errors << "line " << number << ": ";
    write_script_error(errors, error);
    errors << ": " << line << '\n';
    return false;
  }
  return true;
}

}  // namespace

Simulator::Simulator(const ProgramInfo& program, SimulatorOptions options)
    : platform_(board_config(program), options.show_port),
      program_(program.bind(store_, platform_)) {}

bool Simulator::read_event() {
  ScriptError unused;
  for (Text line; script_->next_line(line);) {
    if (parse_script_line(line, event_, unused) == LineKind::event) return true;
  }
  return false;
}

void Simulator::apply(const ScriptEvent& event, TextWriter& trace) {
  switch (event.kind) {
    case EventKind::date: platform_.set_date(event.date); break;
    case EventKind::time: platform_.set_wall_clock(event.time); break;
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
    case EventKind::key: platform_.queue_keys({event.keys, event.key_count}); break;
    case EventKind::buttons: platform_.board().set_buttons(event.value); break;
    case EventKind::status: platform_.board().set_status(event.value); break;
    case EventKind::keypad: platform_.board().set_keypad(event.value); break;
    case EventKind::dump_board: dump_board(platform_.board(), trace); break;
    case EventKind::dump_screen: dump_screen(platform_.screen(), trace); break;
    case EventKind::dump_attrs: dump_attrs(platform_.screen(), trace); break;
    case EventKind::dump_state: dump_state(program_.match_record(), trace); break;
  }
}

// While the program waits for a key, the events run one after the other until one of them
// queues keys.
bool Simulator::run_events_until_keys() {
  while (has_event_) {
    apply(event_, trace_);
    const bool queued_keys = event_.kind == EventKind::key;
    has_event_ = read_event();
    if (queued_keys) return true;
  }
  return false;
}

int Simulator::run(LineSource& script, TextSink& trace, TextSink& errors) {
  TextWriter error_text(&errors);
  if (!check_script(script, event_, error_text)) return simulation_bad_input;
  script.rewind();
  script_ = &script;
  trace_ = TextWriter(&trace);
  platform_.attach(&trace, &errors);
  has_event_ = read_event();
  // The date and the time given ahead of everything else hold from the program's start.
  while (has_event_ && sets_clock(event_)) {
    apply(event_, trace_);
    has_event_ = read_event();
  }
  // When the script ends while the program waits for a key, the program returns from there.
  platform_.set_event_source(this);
  run_program(platform_, program_);
  platform_.set_event_source(nullptr);
  // After the program has ended the rest of the script still runs against the platform.
  while (has_event_) {
    apply(event_, trace_);
    has_event_ = read_event();
  }
  script_ = nullptr;
  return simulation_ok;
}

}  // namespace sb
