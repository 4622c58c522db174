// scoreboard-sim EDITION [SCRIPT]: runs one program on the simulated platform from an event
// script and prints the trace. The front end on a hosted system: the options, the files and the
// messages; the simulator itself is the library beside it.

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "support/option_file.h"
#include "text_streams.h"

namespace {

void print_usage(std::FILE* out) {
  std::fputs(
      "usage: scoreboard-sim [--no-port] EDITION [SCRIPT]\n"
      "Runs EDITION on the simulated platform and the virtual board, driven by the events of\n"
      "SCRIPT (standard input when absent, one event a line, # starts a comment), and prints\n"
      "a trace of what the program does.\n"
      "  --no-port   leave out the D, C and S lines (data, control, status port)\n"
      "  --max-ticks N  run a script of at most N ticks (default 2000000, some 30 hours)\n"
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

// The most ticks a script may run by default: about thirty hours of the PC's timer, more than
// any recorded match day. One short line can ask for years of ticks and terabytes of trace.
constexpr uint32_t default_max_ticks = 2'000'000;

// Larger than the recording of any match day (one of 24 hours is some 30 MB): the simulator
// holds the script in memory, to check it whole before it runs it.
constexpr std::size_t largest_script = std::size_t{256} << 20;

struct ScriptText {
  std::string text;
  std::string error;
};

// Standard input, at most largest_script bytes of it.
ScriptText read_standard_input() {
  ScriptText script;
  sb::LineReader lines(STDIN_FILENO, largest_script, largest_script);
  std::string line;
  while (lines.next(line)) {
    script.text += line;
    if (!lines.unterminated()) script.text += '\n';
  }
  if (!lines.error().empty()) script.error = "the script on standard input: " + lines.error();
  return script;
}

// A regular file only: a FIFO would wait for a writer for ever, a device never end.
ScriptText read_script_file(const std::string& path) {
  const sb::OpenedOptionFile opened = sb::open_option_file(path, {O_RDONLY, sb::IfMissing::refuse});
  if (!opened.ok()) return {{}, "cannot read the script: " + opened.error};
  sb::WholeText whole = sb::read_whole(opened.file, path, largest_script);
  if (!whole.error.empty()) return {{}, "cannot read the script: " + whole.error};
  return {std::move(whole.text), {}};
}

}  // namespace

int main(int argc, char** argv) {
  sb::SimulatorOptions options;
  uint32_t max_ticks = default_max_ticks;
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
    } else if (argument == "--max-ticks") {
      const std::string_view value = index + 1 < argc ? argv[++index] : "";
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), max_ticks);
      if (error != std::errc() || end != value.data() + value.size() || value.empty()) {
        return usage_error("--max-ticks needs a number of ticks, at most 4294967295");
      }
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
  const ScriptText script = script_path.empty() || script_path == "-"
                                ? read_standard_input()
                                : read_script_file(std::string(script_path));
  if (!script.error.empty()) {
    std::fprintf(stderr, "scoreboard-sim: %s\n", script.error.c_str());
    return sb::simulation_bad_input;
  }
  if (const uint32_t line = sb::line_past_max_ticks(script.text, max_ticks); line != 0) {
    std::fprintf(stderr,
                 "scoreboard-sim: line %u: the script runs more than %u ticks (--max-ticks); "
                 "nothing is run\n",
                 line, max_ticks);
    return sb::simulation_bad_input;
  }
  sb::Simulator simulator(*program, options);
  sb::SimUndo undo(simulator.match_record());
  simulator.offer_undo(undo);
  sb::MemoryLines lines(script.text);
  sb::FileSink trace(stdout);
  sb::FileSink errors(stderr);
  return simulator.run(lines, trace, errors);
}
