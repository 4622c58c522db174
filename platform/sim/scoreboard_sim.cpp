// scoreboard-sim EDITION [SCRIPT]: runs one program on the simulated platform from an event
// script and prints the trace.

#include <fstream>
#include <iostream>
#include <string_view>

#include "script.h"
#include "simulator.h"

namespace {

void print_usage(std::ostream& out) {
  out << "usage: scoreboard-sim [--no-port] EDITION [SCRIPT]\n"
         "Runs EDITION on the simulated platform and the virtual board, driven by the events of\n"
         "SCRIPT (standard input when absent, one event a line, # starts a comment), and prints\n"
         "a trace of what the program does.\n"
         "  --no-port   leave out the D, C and S lines (data, control, status port)\n"
         "  --help      this text\n"
         "Events:\n"
      << sb::script_event_summary << "Programs:\n";
  for (const sb::ProgramInfo& program : sb::program_catalogue()) {
    out << "  " << program.name << "  " << program.summary << '\n';
  }
}

int usage_error(std::string_view message) {
  std::cerr << "scoreboard-sim: " << message << "\n";
  print_usage(std::cerr);
  return sb::simulation_bad_input;
}

}  // namespace

int main(int argc, char** argv) {
  sb::SimulatorOptions options;
  std::string_view edition;
  std::string_view script_path;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--help") {
      print_usage(std::cout);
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
  const sb::ProgramInfo* program = sb::find_program(edition);
  if (program == nullptr) {
    std::cerr << "scoreboard-sim: unknown program \"" << edition
              << "\"; the programs are: " << sb::program_names() << "\n";
    return sb::simulation_bad_input;
  }
  sb::Simulator simulator(*program, options);
  if (script_path.empty() || script_path == "-") {
    return simulator.run(std::cin, std::cout, std::cerr);
  }
  std::ifstream script{std::string(script_path)};
  if (!script) {
    std::cerr << "scoreboard-sim: cannot read the script " << script_path << "\n";
    return sb::simulation_bad_input;
  }
  return simulator.run(script, std::cout, std::cerr);
}
