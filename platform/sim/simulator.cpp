#include "simulator.h"

#include "dumps.h"
#include "program_board.h"
#include "runtime/program_frame.h"

namespace sb {
namespace {

// The events that, ahead of every other, take effect before the program starts.
bool applies_before_start(const ScriptEvent& event) {
  return event.kind == EventKind::date || event.kind == EventKind::time ||
         event.kind == EventKind::undo_on || event.kind == EventKind::field;
}

bool same_name(const char* left, const char* right) {
  while (*left != '\0' && *left == *right) {
    ++left;
    ++right;
  }
  return *left == *right;
}

Text without_carriage_return(Text line) {
  if (line.size <= max_script_line && !line.empty() && line[line.size - 1] == '\r') {
    return line.part(0, line.size - 1);
  }
  return line;
}

}  // namespace

Simulator::Simulator(const ProgramInfo& program, SimulatorOptions options)
    : platform_(board_config(program), options.show_port),
      program_(program.bind(store_, platform_)) {}

int Simulator::find_field(const char* name) {
  const RecordView record = program_.match_record();
  for (size_t field = 0; field < record.fields.size(); ++field) {
    if (same_name(record.fields[field].name, name)) return static_cast<int>(field);
  }
  return -1;
}

bool Simulator::check_script(LineSource& script, TextWriter& errors) {
  uint32_t number = 0;
  for (Text line; script.next_line(line);) {
    ++number;
    ScriptError error;
    const LineKind kind = parse_script_line(line, event_, error);
    if (kind == LineKind::event && event_.kind == EventKind::field) {
      // A field is checked against the program's own record.
      const int field = find_field(event_.field_name);
      if (field < 0) {
        errors << "line " << number << ": field " << Text(event_.field_name)
               << ": the program's match record has no such field: "
               << without_carriage_return(line) << '\n';
        return false;
      }
      const RecordField& description = program_.match_record().fields[static_cast<size_t>(field)];
      if (event_.field_value < description.min || event_.field_value > description.max) {
        errors << "line " << number << ": field " << Text(description.name) << " takes "
               << description.min << ".." << description.max << ": "
               << without_carriage_return(line) << '\n';
        return false;
      }
    }
    if (kind == LineKind::event && event_.kind == EventKind::undo_on && undo_ == nullptr) {
      errors << "line " << number
             << ": undo: this simulator replays no undo: " << without_carriage_return(line) << '\n';
      return false;
    }
    if (kind != LineKind::malformed) continue;
    errors << "line " << number << ": ";
    write_script_error(errors, error);
    errors << ": " << without_carriage_return(line) << '\n';
    return false;
  }
  return true;
}

bool Simulator::read_event() {
  ScriptError unused;
  for (Text line; script_->next_line(line);) {
    ++lines_read_;
    if (parse_script_line(line, event_, unused) == LineKind::event) {
      event_line_ = lines_read_;
      return true;
    }
  }
  return false;
}

void Simulator::after_start_values() {
  const RecordView record = program_.match_record();
  for (uint8_t index = 0; index < start_field_count_; ++index) {
    const StartField& start = start_fields_[index];
    write_field(record.record, record.fields[start.field], start.value);
  }
}

void Simulator::apply(const ScriptEvent& event, TextWriter& trace) {
  switch (event.kind) {
    case EventKind::date: platform_.set_date(event.date); break;
    case EventKind::time: platform_.set_wall_clock(event.time); break;
    case EventKind::undo_on: platform_.set_undo(undo_); break;
    case EventKind::field: {
      const int field = find_field(event.field_name);
      if (field < 0) break;
      if (!started_) {
        if (start_field_count_ < max_start_fields) {
          start_fields_[start_field_count_++] =
              StartField{static_cast<uint8_t>(field), event.field_value};
        }
      } else {
        const RecordView record = program_.match_record();
        write_field(record.record, record.fields[static_cast<size_t>(field)], event.field_value);
      }
      break;
    }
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
    case EventKind::buttons: platform_.set_buttons(event.value); break;
    case EventKind::status: platform_.set_status_reads({event.reads, event.read_count}); break;
    case EventKind::keypad: platform_.set_keypad(event.value); break;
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
    if (event_.placed && event_.after != calls_at_key_wait_) {
      // The script does not follow this run: the line runs in the key wait, a place it was not
      // given.
      errors_ << "error: line " << event_line_ << ": a "
              << (event_.kind == EventKind::tick ? "tick" : "status line") << " placed after "
              << event_.after << " calls came while the program waited for a key after "
              << calls_at_key_wait_ << " calls\n";
    }
    apply(event_, trace_);
    const bool queued_keys = event_.kind == EventKind::key;
    has_event_ = read_event();
    if (queued_keys) return true;
  }
  return false;
}

// The ticks placed at this call fire before it, as the timer interrupt would have come there,
// each after the status line placed with it.
void Simulator::before_main_call(uint32_t calls_since_key) {
  calls_at_key_wait_ = calls_since_key;
  while (has_event_ && event_.placed && event_.after == calls_since_key) {
    apply(event_, trace_);
    has_event_ = read_event();
  }
}

int Simulator::run(LineSource& script, TextSink& trace, TextSink& errors) {
  errors_ = TextWriter(&errors);
  if (!check_script(script, errors_)) return simulation_bad_input;
  script.rewind();
  script_ = &script;
  trace_ = TextWriter(&trace);
  platform_.attach(&trace, &errors);
  has_event_ = read_event();
  // The date, the time, the undo and the fields given ahead of everything else hold from the
  // program's start.
  while (has_event_ && applies_before_start(event_)) {
    apply(event_, trace_);
    has_event_ = read_event();
  }
  started_ = true;
  // When the script ends while the program waits for a key, the program returns from there.
  platform_.set_event_source(this);
  run_program(platform_, program_, this);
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
