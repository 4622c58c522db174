// New viewers of the audience view while it is full, measured on the real program:
// countup-console with --web (see web_program.h), the match clock running, under two attacks one
// after the other:
//
//   streams        256 well-behaved event streams from 8 addresses (32 each, the per-address
//                  limit), every viewer's place taken; then new viewers, one after another, each
//                  from an address of its own
//   slow_and_idle  100 connections sending a header byte a second and 1000 sending nothing, from
//                  50 addresses, each reopened as soon as the server closes it; then new
//                  requests for /board.json, one after another
//
// For the streams: how long each new viewer waited for its first frame, and how many got none
// within 5 s. For the requests: the wait for each answer (median, p95, max), and how many got
// no answer.
//
//   sb-bench-web-new-viewer --binary PATH [--viewers N] [--requests N]
//
// Prints "name: value unit" lines. Exits 1 when a new viewer got no frame, or a new request
// waited 1 s or more or got no answer.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "event_stream_client.h"
#include "figures.h"
#include "hostile_crowd.h"
#include "raw_http.h"
#include "web_program.h"

namespace sb::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return values[at];
}

// One event stream held from a source address on a thread of its own until stop().
class HeldStream {
 public:
  HeldStream(uint16_t port, std::string source) {
    thread_ = std::thread([this, port, source = std::move(source)] {
      web::client::StreamRequest request;
      request.port = port;
      request.source = source;
      request.read_timeout = 30s;
      web::client::read_event_stream(
          request,
          [this](const web::client::StreamEvent&) {
            first_frame_ = true;
            return !stopping_.load();
          },
          [this](int status) { opened_ = status == 200; });
      ended_ = true;
    });
  }
  ~HeldStream() {
    stopping_ = true;
    thread_.join();
  }
  bool opened() const { return opened_.load(); }
  bool got_frame() const { return first_frame_.load(); }
  bool ended() const { return ended_.load(); }

 private:
  std::atomic<bool> opened_{false};
  std::atomic<bool> first_frame_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

bool streams_attack(const WebProgram& program, int viewers) {
  std::vector<std::unique_ptr<HeldStream>> held;
  for (int address = 0; address < 8; ++address) {
    for (int stream = 0; stream < 32; ++stream) {
      held.push_back(std::make_unique<HeldStream>(program.web_port(),
                                                  "127.0.8." + std::to_string(address + 1)));
    }
  }
  const auto started = Clock::now();
  while (Clock::now() - started < 10s) {
    const auto opened =
        std::count_if(held.begin(), held.end(), [](const auto& s) { return s->opened(); });
    if (opened == static_cast<long>(held.size())) break;
    std::this_thread::sleep_for(20ms);
  }
  const auto opened =
      std::count_if(held.begin(), held.end(), [](const auto& s) { return s->opened(); });
  print_figure("web_new_viewer.streams.held", static_cast<double>(opened), "streams");
  std::vector<double> first_frame_ms;
  int dark = 0;
  for (int viewer = 0; viewer < viewers; ++viewer) {
    const auto asked = Clock::now();
    HeldStream newcomer(program.web_port(), "127.0.9." + std::to_string(viewer + 1));
    while (!newcomer.got_frame() && Clock::now() - asked < 5s) {
      std::this_thread::sleep_for(1ms);
    }
    if (newcomer.got_frame()) {
      first_frame_ms.push_back(milliseconds_since(asked));
    } else {
      ++dark;
    }
  }
  const auto given_way =
      std::count_if(held.begin(), held.end(), [](const auto& s) { return s->ended(); });
  print_figure("web_new_viewer.streams.new_viewers", viewers, "viewers");
  print_figure("web_new_viewer.streams.dark", dark, "viewers");
  print_figure("web_new_viewer.streams.first_frame_median", percentile(first_frame_ms, 0.5), "ms");
  print_figure("web_new_viewer.streams.first_frame_max", percentile(first_frame_ms, 1.0), "ms");
  print_figure("web_new_viewer.streams.held_streams_given_way", static_cast<double>(given_way),
               "streams");
  return dark == 0;
}

bool slow_and_idle_attack(const WebProgram& program, int requests) {
  CrowdPlan plan;
  plan.port = program.web_port();
  plan.idle = 1000;
  plan.slow = 100;
  plan.addresses = 50;
  HostileCrowd crowd(plan);
  crowd.wait_opened();
  std::vector<double> waits_ms;
  int unanswered = 0;
  for (int request = 0; request < requests; ++request) {
    const auto asked = Clock::now();
    const std::string response = web::wire::exchange(
        program.web_port(), "GET /board.json HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n", 5s);
    if (web::wire::status_of(response) == 200) {
      waits_ms.push_back(milliseconds_since(asked));
    } else {
      ++unanswered;
    }
    std::this_thread::sleep_for(100ms);
  }
  const CrowdFigures figures = crowd.figures();
  crowd.stop();
  print_figure("web_new_viewer.slow_and_idle.crowd_opened", static_cast<double>(figures.opened),
               "connections");
  print_figure("web_new_viewer.slow_and_idle.requests", requests, "requests");
  print_figure("web_new_viewer.slow_and_idle.unanswered", unanswered, "requests");
  print_figure("web_new_viewer.slow_and_idle.wait_median", percentile(waits_ms, 0.5), "ms");
  print_figure("web_new_viewer.slow_and_idle.wait_p95", percentile(waits_ms, 0.95), "ms");
  print_figure("web_new_viewer.slow_and_idle.wait_max", percentile(waits_ms, 1.0), "ms");
  return unanswered == 0 && percentile(waits_ms, 1.0) < 1000;
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  std::string binary;
  int viewers = 20;
  int requests = 50;
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    if (name == "--binary") binary = argv[arg + 1];
    if (name == "--viewers") viewers = std::atoi(argv[arg + 1]);
    if (name == "--requests") requests = std::atoi(argv[arg + 1]);
  }
  if (binary.empty() || viewers < 1 || requests < 1) {
    std::fprintf(stderr,
                 "usage: sb-bench-web-new-viewer --binary PATH [--viewers N] [--requests N]\n");
    return 2;
  }
  // The crowd's 1,100 connections and the streams need descriptors of this process too.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  char name[] = "/tmp/sb-web-new-viewer-XXXXXX";
  const std::filesystem::path folder = mkdtemp(name);
  bool good = true;
  {
    sb::bench::WebProgram program(binary, folder, {.resume = false, .logged_port = false});
    good = sb::bench::streams_attack(program, viewers) && good;
  }
  {
    sb::bench::WebProgram program(binary, folder, {.resume = false, .logged_port = false});
    good = sb::bench::slow_and_idle_attack(program, requests) && good;
  }
  std::filesystem::remove_all(folder);
  return good ? 0 : 1;
}
