// scoreboard-sim EDITION [SCRIPT]: runs one program on the simulated platform from an event
// script and prints the trace. The front end on a hosted system: the options, the files and the
// messages; the simulator itself is the library beside it.

#include <cstdio>
#include <string>
#include <string_view>

#include "text_streams.h"

namespace {

void print_usage(std::FILE* out) {
  std::fputs(
      "usage: scoreboard-sim [--no-port] EDITION [SCRIPT]\n"
      "Runs EDITION on the simulated platform and the virtual board, driven by the events of\n"
      "SCRIPT (standard input when absent, one event a line, # starts a comment), and prints\n"
      "a trace of what the program does.\n"
      "  --no-port   leave out the D, C and S lines (data, control, status port)\n"
      "  --help      this text\n"
      "  --version   the version\n"
      "Events:\n",
      out);
  std::fputs(sb::script_event_summary, out);
  std::fputs("Programs:\n", out);
  for (const sb::ProgramInfo& program : sb::program_catalogue()) {
    std::fprintf(out, "  %s  %s\n", program.name, program.summary);
  }
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "scoreboard-sim: %s\n", message.c_str());
  print_usage(stderr);
  return sb::simulation_bad_input;
}

// The whole of an open file.
std::string read_all(std::FILE* file) {
  std::string text;
  char buffer[1 << 16];
  for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, count);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  sb::SimulatorOptions options;
  std::string_view edition;
  std::string_view script_path;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--help") {
      print_usage(stdout);
      return 0;
    }
    if (argument == "--version") {
      std::printf("scoreboard-sim %s\n", SB_VERSION);
      return 0;
    }
    if (argument == "--no-port") {
      options.show_port = false;
    } else if (argument.starts_with("-") && argument != "-") {
      return usage_error("unknown option " + std::string(argument));
    } else if (edition.empty()) {
      edition = argument;
    } else if (script_path.empty()) {
      script_path = argument;
    } else {
      return usage_error("too many arguments");
    }
  }
  if (edition.empty()) return usage_error("no EDITION given");
  const sb::ProgramInfo* program = sb::find_program(std::string(edition).c_str());
  if (program == nullptr) {
    std::fprintf(stderr, "scoreboard-sim: unknown program \"%.*s\"; the programs are: %s\n",
                 static_cast<int>(edition.size()), edition.data(), sb::program_names().c_str());
    return sb::simulation_bad_input;
  }
  std::string script;
  if (script_path.empty() || script_path == "-") {
    script = read_all(stdin);
  } else {
    std::FILE* file = std::fopen(std::string(script_path).c_str(), "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "scoreboard-sim: cannot read the script %.*s\n",
                   static_cast<int>(script_path.size()), script_path.data());
      return sb::simulation_bad_input;
    }
    script = read_all(file);
    std::fclose(file);
  }
  sb::Simulator simulator(*program, options);
  sb::SimUndo undo(simulator.match_record());
  simulator.offer_undo(undo);
  sb::MemoryLines lines(std::move(script));
  sb::FileSink trace(stdout);
  sb::FileSink errors(stderr);
  return simulator.run(lines, trace, errors);
}
