#include "text_streams.h"

#include "script.h"

namespace sb {

bool MemoryLines::next_line(Text& line) {
  if (at_ >= text_.size()) return false;
  size_t end = text_.find('\n', at_);
  if (end == std::string::npos) end = text_.size();
  line = Text(text_.data() + at_, end - at_);
  at_ = end + 1;
  return true;
}

SimulationResult simulate(std::string_view program, std::string script, SimulatorOptions options) {
  SimulationResult result;
  const ProgramInfo* info = find_program(std::string(program).c_str());
  if (info == nullptr) {
    result.status = simulation_bad_input;
    result.errors = "unknown program \"" + std::string(program) +
                    "\"; the programs are: " + program_names() + "\n";
    return result;
  }
  Simulator simulator(*info, options);
  SimUndo undo(simulator.match_record());
  simulator.offer_undo(undo);
  MemoryLines lines(std::move(script));
  StringSink trace;
  StringSink errors;
  result.status = simulator.run(lines, trace, errors);
  result.trace = trace.text();
  result.errors = errors.text();
  return result;
}

uint32_t line_past_max_ticks(const std::string& script, uint32_t max_ticks) {
  MemoryLines lines(script);
  ScriptEvent event;
  ScriptError error;
  uint64_t ticks = 0;
  uint32_t number = 0;
  for (Text line; lines.next_line(line);) {
    ++number;
    if (parse_script_line(line, event, error) != LineKind::event) continue;
    if (event.kind == EventKind::tick) ticks += 1;
    if (event.kind == EventKind::ticks) ticks += event.count;
    if (ticks > max_ticks) return number;
  }
  return 0;
}

std::string program_names() {
  std::string names;
  for (const ProgramInfo& program : program_catalogue()) {
    if (!names.empty()) names += ", ";
    names += program.name;
  }
  return names;
}

}  // namespace sb
