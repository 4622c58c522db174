// SBSIM.COM [--no-port] EDITION SCRIPT TRACE [MESSAGES]: scoreboard-sim on MS-DOS. The simulator
// is the library that the Linux scoreboard-sim runs; this front end reads the script from the
// file SCRIPT and writes the trace to the file TRACE and the messages to the file MESSAGES (the
// screen when absent), through DOS file calls. Exit code 0, or 2 for a refused command line,
// file or script, as on Linux.

#include <cstdint>
#include <new>

#include "dos_calls.h"
#include "dos_files.h"
#include "programs/catalogue.h"
#include "simulator.h"

namespace {

constexpr const char* usage =
    "usage: SBSIM [--no-port] EDITION SCRIPT TRACE [MESSAGES]\r\n"
    "Runs EDITION on the simulated platform and the virtual board, driven by the events of the\r\n"
    "file SCRIPT, and writes the trace of what the program does to the file TRACE and the\r\n"
    "messages to the file MESSAGES (the screen when absent), as scoreboard-sim does on Linux.\r\n"
    "  --no-port   leave out the D, C and S lines (data, control, status port)\r\n";

int refuse(sb::dos::FileSink& messages, sb::Text why) {
  sb::TextWriter(&messages) << "scoreboard-sim: " << why << '\n';
  messages.flush();
  sb::dos::write_text(sb::dos::standard_error, usage);
  return sb::simulation_bad_input;
}

// The files and the simulator are built at run time, each in room of its own: nothing runs
// constructors at start, and objects with a virtual table would take their buffers into the file
// as initialised data.
struct Files {
  sb::dos::FileLines script;
  sb::dos::FileSink trace;
  sb::dos::FileSink messages;
};
alignas(Files) unsigned char files_room[sizeof(Files)];
alignas(sb::Simulator) unsigned char simulator_room[sizeof(sb::Simulator)];

}  // namespace

extern "C" int dos_main() {
  Files& files = *new (files_room) Files;
  sb::dos::FileLines& script = files.script;
  sb::dos::FileSink& trace = files.trace;
  sb::dos::FileSink& messages = files.messages;
  static char tail[128];
  sb::dos::command_tail(tail, sizeof tail);
  char* cursor = tail;
  const char* words[5] = {};
  size_t count = 0;
  sb::SimulatorOptions options;
  for (const char* word; (word = sb::dos::next_tail_word(cursor)) != nullptr;) {
    if (sb::Text(word) == sb::Text("--no-port")) {
      options.show_port = false;
    } else if (count < 5) {
      words[count++] = word;
    } else {
      count = 5;
    }
  }
  messages.use_handle(sb::dos::standard_error);
  if (count == 5 || (count == 4 && !messages.create(words[3]))) {
    return refuse(messages, count == 5 ? "too many arguments" : "cannot create the message file");
  }
  if (count < 3) return refuse(messages, "EDITION, SCRIPT and TRACE are needed");
  const sb::ProgramInfo* program = sb::find_program(words[0]);
  if (program == nullptr) {
    sb::TextWriter out(&messages);
    out << "scoreboard-sim: unknown program \"" << words[0] << "\"; the programs are: ";
    const char* separator = "";
    for (const sb::ProgramInfo& info : sb::program_catalogue()) {
      out << separator << info.name;
      separator = ", ";
    }
    out << '\n';
    messages.flush();
    return sb::simulation_bad_input;
  }
  if (!script.open(words[1])) {
    sb::TextWriter(&messages) << "scoreboard-sim: cannot read the script " << words[1] << '\n';
    messages.flush();
    return sb::simulation_bad_input;
  }
  if (!trace.create(words[2])) return refuse(messages, "cannot create the trace file");
  auto* simulator = new (simulator_room) sb::Simulator(*program, options);
  const int status = simulator->run(script, trace, messages);
  const bool written = trace.flush() && messages.flush();
  if (!written)
    sb::dos::write_text(sb::dos::standard_error, "SBSIM: a file could not be written\r\n");
  return written ? status : sb::simulation_bad_input;
}
