// Key to board: a console program in a terminal of its own with the virtual board and its web
// view; a key is written into the terminal and the time taken until the web view streams the
// first latched frame that shows its effect. The clock stands still, so only the key changes the
// board. The figure includes the web view's delivery of the frame, so it is an upper bound.
//
//   sb-bench-key-to-board --binary PATH [--presses N] [--web-port PORT]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console_session.h"
#include "figures.h"
#include "frame_stream.h"
#include "tick/tick_source.h"

int main(int argc, char** argv) {
  using namespace sb::bench;
  std::string binary;
  int presses = 300;
  int web_port = 18731;
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    if (name == "--binary") binary = argv[arg + 1];
    if (name == "--presses") presses = std::atoi(argv[arg + 1]);
    if (name == "--web-port") web_port = std::atoi(argv[arg + 1]);
  }
  if (binary.empty() || presses <= 0) {
    std::fprintf(stderr,
                 "usage: sb-bench-key-to-board --binary PATH [--presses N] [--web-port P]\n");
    return 2;
  }
  const std::string address = "127.0.0.1:" + std::to_string(web_port);
  ConsoleSession session(binary, {"--speaker", "none", "--web", address}, 40, 100);
  FrameStream frames("127.0.0.1", web_port);
  StreamedFrame frame;
  if (!session.started() || !frames.wait_newer(0, frame, 5000)) {
    std::fprintf(stderr, "sb-bench-key-to-board: no frame from %s on %s\n", binary.c_str(),
                 address.c_str());
    return 1;
  }
  session.type("a");  // the first key is only tested for "x"
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  constexpr std::string_view home_plus_one = "\033OP";  // F1 as xterm sends it
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause_ms(30, 130);
  std::vector<double> latencies_ms;
  int missed = 0;
  for (int press = 0; press < presses; ++press) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    const StreamedFrame before = frames.latest();
    const uint64_t typed = sb::monotonic_now_ns();
    session.type(home_plus_one);
    uint64_t seen_version = before.version;
    bool shown = false;
    while (!shown) {
      StreamedFrame next;
      if (!frames.wait_newer(seen_version, next, 2000)) break;
      seen_version = next.version;
      if (next.displayed != before.displayed) {
        latencies_ms.push_back(static_cast<double>(next.received_ns - typed) / 1e6);
        shown = true;
      }
    }
    if (!shown) ++missed;
  }
  session.finish();
  if (latencies_ms.empty()) return 1;
  std::sort(latencies_ms.begin(), latencies_ms.end());
  const auto at = [&](double fraction) {
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(latencies_ms.size() - 1));
    return latencies_ms[index];
  };
  print_figure("key_to_board_presses", static_cast<double>(latencies_ms.size()), "presses");
  print_figure("key_to_board_missed", missed, "presses");
  print_figure("key_to_board_median", at(0.5), "ms");
  print_figure("key_to_board_p99", at(0.99), "ms");
  print_figure("key_to_board_max", latencies_ms.back(), "ms");
  return missed == 0 ? 0 : 1;
}
