// Terminal cost: a console program in a terminal of its own with the virtual board. The bytes it
// writes to the terminal per tick while the match clock runs, against the bytes of one full
// repaint (after the terminal changes size), and the program's CPU use over a running match.
//
//   sb-bench-terminal-cost --binary PATH [--seconds N] [--rows R] [--columns C]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "console_session.h"
#include "figures.h"
#include "tick_period.h"

namespace {

void wait_seconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sb::bench;
  std::string binary;
  double seconds = 30;
  int rows = 25;
  int columns = 80;
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    if (name == "--binary") binary = argv[arg + 1];
    if (name == "--seconds") seconds = std::atof(argv[arg + 1]);
    if (name == "--rows") rows = std::atoi(argv[arg + 1]);
    if (name == "--columns") columns = std::atoi(argv[arg + 1]);
  }
  if (binary.empty() || seconds <= 0) {
    std::fprintf(stderr,
                 "usage: sb-bench-terminal-cost --binary PATH [--seconds N] [--rows R] "
                 "[--columns C]\n");
    return 2;
  }
  ConsoleSession session(binary, {"--speaker", "none"}, rows, columns);
  if (!session.started()) return 1;
  wait_seconds(1.5);  // the first draw
  session.type("a");  // the first key is only tested for "x"

  // A stopped clock still rewrites the time of day; that rate is taken off the repaint.
  constexpr double window = 2.0;
  uint64_t start = session.output_bytes();
  wait_seconds(window);
  const double idle_rate = static_cast<double>(session.output_bytes() - start) / window;
  start = session.output_bytes();
  session.resize(rows, columns + 1);
  wait_seconds(window);
  const double repaint = static_cast<double>(session.output_bytes() - start) - idle_rate * window;

  session.type(" ");
  wait_seconds(1.0);
  start = session.output_bytes();
  const double cpu_start = session.cpu_seconds();
  wait_seconds(seconds);
  const double bytes = static_cast<double>(session.output_bytes() - start);
  const double cpu = session.cpu_seconds() - cpu_start;
  session.finish();

  const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
  const double per_tick = bytes / (seconds / tick_period_seconds);
  print_figure("terminal_bytes_per_tick." + size, per_tick, "bytes");
  print_figure("terminal_full_repaint." + size, repaint, "bytes");
  print_figure("terminal_tick_to_repaint." + size, per_tick / (repaint > 0 ? repaint : 1), "x");
  print_figure("terminal_cpu." + size, cpu / seconds * 100, "% of one core");
  return 0;
}
