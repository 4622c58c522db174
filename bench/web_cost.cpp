// What the audience view costs the running program, measured on countup-console in a
// pseudo-terminal with the match clock running (see web_program.h, here with the virtual board
// and without --resume):
// its CPU without --web, with --web and no viewer (and how often the view's own threads woke),
// then with a crowd of viewers from addresses of their own that connect at the same moment:
// how long until the last of them had its first frame, whether any missed a frame, and the CPU
// each viewer adds.
//
//   sb-bench-web-cost --binary PATH [--seconds S] [--viewers N]
//
// Prints "name: value unit" lines. Exits 1 when a viewer had no first frame within 1 s, missed
// a frame, or the view's threads woke while nobody watched.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "figures.h"
#include "process_probe.h"
#include "viewer_crowd.h"
#include "web_program.h"

namespace sb::bench {
namespace {

struct WebCostOptions {
  std::string binary;
  double seconds = 30;
  int viewers = 200;
};

bool parse(int argc, char** argv, WebCostOptions& options) {
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    if (name == "--binary") {
      options.binary = argv[arg + 1];
    } else if (name == "--seconds") {
      options.seconds = std::atof(argv[arg + 1]);
    } else if (name == "--viewers") {
      options.viewers = std::atoi(argv[arg + 1]);
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.binary.empty() && options.seconds > 0 && options.viewers > 0;
}

bool failed = false;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "sb-bench-web-cost: %s\n", what);
  failed = true;
}

struct WebThreads {
  double cpu_seconds = 0;
  uint64_t wakeups = 0;
};

WebThreads web_threads(pid_t pid) {
  WebThreads sum;
  for (const ThreadUse& use : thread_uses(pid)) {
    if (use.name.rfind("sb-web-", 0) != 0) continue;
    sum.cpu_seconds += use.cpu_seconds;
    sum.wakeups += use.voluntary_switches;
  }
  return sum;
}

struct Window {
  double cpu_percent = 0;  // of one core
  double web_cpu_seconds = 0;
  double web_wakeups_per_second = 0;
};

Window measure(pid_t pid, double seconds) {
  const double cpu_before = cpu_seconds(pid);
  const WebThreads web_before = web_threads(pid);
  const auto from = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  const WebThreads web_after = web_threads(pid);
  Window window;
  window.cpu_percent = 100 * (cpu_seconds(pid) - cpu_before) / ran;
  window.web_cpu_seconds = web_after.cpu_seconds - web_before.cpu_seconds;
  window.web_wakeups_per_second = static_cast<double>(web_after.wakeups - web_before.wakeups) / ran;
  return window;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb::bench;
  WebCostOptions options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: sb-bench-web-cost --binary PATH [--seconds S] [--viewers N]\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  char folder_template[] = "/tmp/sb-web-cost-XXXXXX";
  if (mkdtemp(folder_template) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path work = folder_template;

  {
    WebProgram plain(options.binary, work / "plain", {false, false, 0, false});
    check(plain.started(), "the program did not start");
    const Window window = measure(plain.pid(), options.seconds);
    print_figure("web_cost.without_web.cpu", window.cpu_percent, "%");
  }
  WebProgram program(options.binary, work / "web", {true, false, 0, false});
  check(program.started(), "the program did not start");
  const Window quiet = measure(program.pid(), options.seconds);
  print_figure("web_cost.no_viewer.cpu", quiet.cpu_percent, "%");
  print_figure("web_cost.no_viewer.web_threads_cpu", quiet.web_cpu_seconds, "s");
  print_figure("web_cost.no_viewer.web_threads_wakeups", quiet.web_wakeups_per_second, "1/s");
  check(quiet.web_wakeups_per_second == 0, "the view's threads woke while nobody watched");

  ViewerCrowd viewers({program.web_port(), options.viewers, 1});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // every thread at the gate
  viewers.open_gate();
  const bool all_watching = viewers.wait_all_watching(std::chrono::seconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const uint64_t missing_before = viewers.missing();
  const Window watched = measure(program.pid(), options.seconds);
  const uint64_t missed = viewers.missing() - missing_before;
  const std::vector<ViewerRecord> records = viewers.stop();
  std::vector<double> first_frames;
  for (const ViewerRecord& record : records) first_frames.push_back(record.first_frame_ms);
  const double last_first = percentile(first_frames, 1.0);
  print_figure("web_cost.connect_at_once.viewers", options.viewers, "viewers");
  print_figure("web_cost.connect_at_once.first_frame_median", percentile(first_frames, 0.5), "ms");
  print_figure("web_cost.connect_at_once.first_frame_last", last_first, "ms");
  print_figure("web_cost.viewers.cpu", watched.cpu_percent, "%");
  print_figure("web_cost.viewers.web_threads_cpu", watched.web_cpu_seconds, "s");
  print_figure("web_cost.viewers.frames_missed", static_cast<double>(missed), "frames");
  print_figure("web_cost.cpu_per_viewer",
               (watched.cpu_percent - quiet.cpu_percent) / options.viewers, "%");
  check(all_watching && last_first <= 1000, "a viewer had no first frame within 1 s");
  check(missed == 0, "a viewer missed frames");
  std::filesystem::remove_all(work);
  return failed ? 1 : 0;
}
