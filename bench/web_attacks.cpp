// The audience view under attack, measured on the real program: countup-console runs in a
// pseudo-terminal with --web and --resume (see web_program.h) under a descriptor limit, ten
// honest viewers watch its event stream from their own addresses, and the attacks come one
// after another, each for a phase of its own:
//
//   idle           no attack, for the comparison
//   slow_and_idle  100 connections sending a header byte a second and 1000 sending nothing,
//                  from 50 addresses, each reopened as soon as the server closes it
//   huge_headers   connections sending one endless header, one after another, until 200 MB
//                  have been sent and at least --flood-seconds have passed
//   huge_line      the same with an endless request line
//   ranges         requests for the page's script with 8 KB of overlapping ranges, 20 at a
//                  time, until 1000 have been answered and at least --flood-seconds have passed
//
// For each phase: the tick's lateness read off the port log, beside that of a bystander (a second
// countup-console without --web running at the same time, so that what the attack costs the
// machine shows apart from what it costs the program), the honest viewers' missed frames, the
// program's highest resident memory and descriptors, the match file's saves. Then the
// program's end by "x" and by SIGTERM, each once with no client and once with 100 hostile
// connections and two stalled viewers open: how long it took, the terminal's modes, the port's
// last writes and the match file's mark.
//
//   sb-bench-web-attacks --binary PATH [--seconds S] [--idle N] [--slow N] [--addresses N]
//                        [--flood-mb N] [--ranges N] [--flood-seconds S]
//                        [--descriptor-limit N] [--memory-bound-mib M]
//
// Prints "name: value unit" lines. Exits 1 when an honest viewer missed a frame or lost its
// stream, a save stopped, an attack's connection was not closed, a range request got more than
// the file, the resident memory passed --memory-bound-mib, or an end left the terminal, the port
// or the file wrong or took longer than 2 s.

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "figures.h"
#include "hostile_crowd.h"
#include "port_log_ticks.h"
#include "process_probe.h"
#include "raw_http.h"
#include "tick/tick_source.h"
#include "tick_period.h"
#include "viewer_crowd.h"
#include "web_program.h"

namespace sb::bench {
namespace {

constexpr uint64_t quiet_between_frames_ns = 10'000'000;  // a frame's writes take about 1 ms
constexpr int honest_viewers = 10;

struct WebAttackOptions {
  std::string binary;
  double seconds = 60;
  int idle = 1000;
  int slow = 100;
  int addresses = 50;
  int flood_mb = 200;
  int ranges = 1000;
  double flood_seconds = 10;
  long descriptor_limit = 1024;
  double memory_bound_mib = 32;
};

bool parse(int argc, char** argv, WebAttackOptions& options) {
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    const char* value = argv[arg + 1];
    if (name == "--binary") {
      options.binary = value;
    } else if (name == "--seconds") {
      options.seconds = std::atof(value);
    } else if (name == "--idle") {
      options.idle = std::atoi(value);
    } else if (name == "--slow") {
      options.slow = std::atoi(value);
    } else if (name == "--addresses") {
      options.addresses = std::atoi(value);
    } else if (name == "--flood-mb") {
      options.flood_mb = std::atoi(value);
    } else if (name == "--ranges") {
      options.ranges = std::atoi(value);
    } else if (name == "--flood-seconds") {
      options.flood_seconds = std::atof(value);
    } else if (name == "--descriptor-limit") {
      options.descriptor_limit = std::atol(value);
    } else if (name == "--memory-bound-mib") {
      options.memory_bound_mib = std::atof(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.binary.empty() && options.seconds > 0 && options.addresses > 0;
}

bool failed = false;

void check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "sb-bench-web-attacks: %s\n", what.c_str());
  failed = true;
}

// The crowd and this program's viewers need descriptors of their own.
void raise_own_descriptor_limit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// One phase's figures, taken around `attack`, which runs while they are measured.
// The highest resident memory sampled in any phase, KiB.
uint64_t highest_sample = 0;

void print_timing(const std::string& prefix, const TickTiming& timing) {
  print_figure(prefix + "tick_late_median", static_cast<double>(timing.lateness_us.percentile(0.5)),
               "us");
  print_figure(prefix + "tick_late_p99", static_cast<double>(timing.lateness_us.percentile(0.99)),
               "us");
  print_figure(prefix + "tick_late_max", static_cast<double>(timing.lateness_us.max()), "us");
  print_figure(prefix + "longest_tick_gap", static_cast<double>(timing.longest_gap_ns) / 1e6, "ms");
  print_figure(prefix + "ticks_seen", static_cast<double>(timing.ticks_seen), "ticks");
  print_figure(prefix + "ticks_due", static_cast<double>(timing.ticks_due), "ticks");
}

TickTiming timing_of(const WebProgram& program, uint64_t from, uint64_t to) {
  return tick_timing_of(
      tick_starts_from_port_log(program.port_log(), from, to, quiet_between_frames_ns,
                                static_cast<uint64_t>(tick_period_us * 500)),
      tick_period_us * 1000);
}

void measure_phase(const std::string& name, WebProgram& program, const WebProgram& bystander,
                   ProcessSampler& sampler, ViewerCrowd& viewers, long descriptor_limit,
                   const std::function<void()>& attack) {
  const uint64_t missing_before = viewers.missing();
  const uint64_t received_before = viewers.received();
  const uint64_t saves_before = program.saves();
  sampler.reset();
  const uint64_t from = monotonic_now_ns();
  attack();
  const uint64_t to = monotonic_now_ns();
  const double seconds = static_cast<double>(to - from) / 1e9;
  const std::string prefix = "web_attacks." + name + ".";
  highest_sample = std::max(highest_sample, sampler.max_resident_kib());
  const uint64_t missing = viewers.missing() - missing_before;
  const uint64_t saves = program.saves() - saves_before;
  const uint64_t last_save = std::min(program.last_save_ns(), to);
  const double save_age = static_cast<double>(to - last_save) / 1e6;
  print_figure(prefix + "seconds", seconds, "s");
  print_timing(prefix, timing_of(program, from, to));
  print_timing(prefix + "bystander.", timing_of(bystander, from, to));
  print_figure(prefix + "viewer_frames", static_cast<double>(viewers.received() - received_before),
               "frames");
  print_figure(prefix + "viewer_frames_missed", static_cast<double>(missing), "frames");
  print_figure(prefix + "resident_max", static_cast<double>(sampler.max_resident_kib()) / 1024,
               "MiB");
  print_figure(prefix + "descriptors_max", static_cast<double>(sampler.max_descriptors()), "fds");
  print_figure(prefix + "saves", static_cast<double>(saves), "saves");
  print_figure(prefix + "last_save_age", save_age, "ms");
  check(missing == 0, name + ": an honest viewer missed frames");
  check(sampler.max_descriptors() < static_cast<std::size_t>(descriptor_limit),
        name + ": the program ran out of descriptors");
  check(saves > 0 && save_age < 1000, name + ": the match file stopped being saved");
}

void wait_seconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Throws endless heads at the server, one connection after another, until `megabytes` have
// been sent and `seconds` have passed; every connection must be answered with `status` and
// closed.
void flood_phase(uint16_t port, const std::string& name, const std::string& head, int megabytes,
                 double seconds, int status) {
  const uint64_t total = static_cast<uint64_t>(megabytes) << 20;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::string filler(64 * 1024, 'a');
  uint64_t sent = 0;
  uint64_t connections = 0;
  uint64_t closed = 0;
  uint64_t answered = 0;
  uint64_t most_on_one = 0;  // what one connection got into the kernel's buffers and the server
  while (sent < total || std::chrono::steady_clock::now() < until) {
    const web::wire::Flood flood = web::wire::flood(port, head, filler, total);
    ++connections;
    sent += flood.sent;
    most_on_one = std::max(most_on_one, flood.sent);
    if (flood.closed) ++closed;
    if (web::wire::status_of(flood.response) == status) ++answered;
    if (flood.sent == 0) break;  // no connection at all
  }
  const std::string prefix = "web_attacks." + name + ".";
  print_figure(prefix + "sent", static_cast<double>(sent) / (1 << 20), "MiB");
  print_figure(prefix + "connections", static_cast<double>(connections), "connections");
  print_figure(prefix + "closed_by_server", static_cast<double>(closed), "connections");
  print_figure(prefix + "answered_" + std::to_string(status), static_cast<double>(answered),
               "connections");
  print_figure(prefix + "most_sent_on_one", static_cast<double>(most_on_one) / 1024, "KiB");
  check(closed == connections, name + ": a connection was not closed by the server");
}

void ranges_phase(uint16_t port, int least, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::string plain = web::wire::body_of(
      web::wire::answer_until_closed(port, "GET /board.js HTTP/1.1\r\nHost: t\r\n\r\n", "")
          .response);
  std::string ranges = "bytes=0-";
  while (ranges.size() < 8000) ranges += ",0-";
  const std::string request = "GET /board.js HTTP/1.1\r\nHost: t\r\nRange: " + ranges + "\r\n\r\n";
  constexpr int threads = 20;
  std::atomic<int> next{0};
  std::atomic<int> answered{0};
  std::atomic<uint64_t> whole{0};
  std::atomic<uint64_t> closed{0};
  std::atomic<uint64_t> body_bytes{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      const std::string source = "127.0.3." + std::to_string(1 + t);
      while (next++ < least || std::chrono::steady_clock::now() < until) {
        const web::wire::Answer answer = web::wire::answer_until_closed(port, request, source);
        ++answered;
        const std::string body = web::wire::body_of(answer.response);
        body_bytes += body.size();
        if (web::wire::status_of(answer.response) == 200 && body == plain) ++whole;
        if (answer.closed) ++closed;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  const int requests = answered.load();
  print_figure("web_attacks.ranges.requests", requests, "requests");
  print_figure("web_attacks.ranges.whole_file_once", static_cast<double>(whole), "requests");
  print_figure("web_attacks.ranges.closed_by_server", static_cast<double>(closed), "connections");
  print_figure("web_attacks.ranges.body_per_request",
               static_cast<double>(body_bytes) / std::max(1, requests), "bytes");
  print_figure("web_attacks.ranges.file_size", static_cast<double>(plain.size()), "bytes");
  check(whole == static_cast<uint64_t>(requests), "ranges: an answer was not the file once");
  check(closed == static_cast<uint64_t>(requests), "ranges: a connection was not closed");
}

void attack_phases(const WebAttackOptions& options, const std::filesystem::path& folder) {
  WebProgram program(options.binary, folder / "program",
                     {true, true, options.descriptor_limit, true});
  WebProgram bystander(options.binary, folder / "bystander", {false, false, 0, true});
  check(program.started() && bystander.started(), "the program did not start");
  if (!program.started() || !bystander.started()) return;
  ProcessSampler sampler(program.pid());
  ViewerCrowd viewers({program.web_port(), honest_viewers, 1});
  viewers.open_gate();
  check(viewers.wait_all_watching(std::chrono::seconds(5)), "an honest viewer got no frame");
  print_figure("web_attacks.descriptor_limit", static_cast<double>(options.descriptor_limit),
               "fds");
  print_figure("web_attacks.honest_viewers", honest_viewers, "viewers");

  measure_phase("idle", program, bystander, sampler, viewers, options.descriptor_limit,
                [&] { wait_seconds(options.seconds); });

  CrowdFigures crowd_figures;
  measure_phase("slow_and_idle", program, bystander, sampler, viewers, options.descriptor_limit,
                [&] {
                  HostileCrowd crowd({program.web_port(), options.idle, options.slow,
                                      options.addresses, 2, std::chrono::milliseconds(1000)});
                  crowd.wait_opened();
                  wait_seconds(options.seconds);
                  crowd_figures = crowd.figures();
                });
  print_figure("web_attacks.slow_and_idle.connections_opened",
               static_cast<double>(crowd_figures.opened), "connections");
  print_figure("web_attacks.slow_and_idle.closed_by_server",
               static_cast<double>(crowd_figures.closed_by_server), "connections");

  measure_phase("huge_headers", program, bystander, sampler, viewers, options.descriptor_limit,
                [&] {
                  flood_phase(program.web_port(), "huge_headers",
                              "GET / HTTP/1.1\r\nHost: t\r\nX-Big: ", options.flood_mb,
                              options.flood_seconds, 431);
                });
  measure_phase("huge_line", program, bystander, sampler, viewers, options.descriptor_limit, [&] {
    flood_phase(program.web_port(), "huge_line", "GET /", options.flood_mb, options.flood_seconds,
                414);
  });
  measure_phase("ranges", program, bystander, sampler, viewers, options.descriptor_limit,
                [&] { ranges_phase(program.web_port(), options.ranges, options.flood_seconds); });

  // The kernel updates the peak (VmHWM) lazily, so the highest sample counts too.
  const double peak =
      static_cast<double>(std::max(peak_resident_kib(program.pid()), highest_sample)) / 1024;
  print_figure("web_attacks.resident_peak", peak, "MiB");
  print_figure("web_attacks.memory_bound", options.memory_bound_mib, "MiB");
  check(peak <= options.memory_bound_mib, "the resident memory passed the bound");
  const std::vector<ViewerRecord> records = viewers.stop();
  for (const ViewerRecord& record : records)
    check(!record.lost, "an honest viewer lost its stream");
}

// The program's end by `key` or `signal`, with or without hostile clients open.
void end_run(const WebAttackOptions& options, const std::filesystem::path& folder,
             const std::string& how, int signal, bool hostile) {
  WebProgram program(options.binary, folder, {true, true, options.descriptor_limit, true});
  check(program.started(), "the program did not start");
  if (!program.started()) return;
  std::unique_ptr<HostileCrowd> crowd;
  std::vector<int> stalled;
  if (hostile) {
    crowd = std::make_unique<HostileCrowd>(
        CrowdPlan{program.web_port(), 50, 50, 10, 4, std::chrono::milliseconds(1000)});
    crowd->wait_opened();
    for (int i = 0; i < 2; ++i) {
      stalled.push_back(
          web::wire::send_and_stall(program.web_port(), "GET /events HTTP/1.1\r\nHost: t\r\n\r\n"));
    }
    wait_seconds(1.0);
  }
  const SessionEnd end = program.session().end_by("x", signal);
  const std::vector<LoggedPortWrite> writes = program.port_writes();
  const bool port_at_rest = writes.size() >= 3 && writes[writes.size() - 3].kind == 'D' &&
                            writes[writes.size() - 3].value == 0x00 &&
                            writes[writes.size() - 2].kind == 'R' && writes.back().kind == 'X';
  const int file_ended = program.match_file_ended();
  const int want_status = signal == 0 ? 0 : 128 + signal;
  const int want_ended = signal == 0 ? 1 : 0;
  const std::string prefix =
      "web_attacks.end_" + how + (hostile ? "_with_100_hostile." : "_alone.");
  print_figure(prefix + "seconds", end.seconds, "s");
  print_figure(prefix + "exit_status", end.status, "status");
  print_figure(prefix + "terminal_restored", end.modes_restored ? 1 : 0, "flag");
  print_figure(prefix + "port_exit_values_last", port_at_rest ? 1 : 0, "flag");
  print_figure(prefix + "match_file_ended", file_ended, "flag");
  check(end.ended && end.seconds < 2.0, prefix + "the program did not end in time");
  check(end.status == want_status, prefix + "exit status");
  check(end.modes_restored, prefix + "terminal not restored");
  check(port_at_rest, prefix + "port exit values not last");
  check(file_ended == want_ended, prefix + "match file mark");
  if (crowd) crowd->stop();
  for (int fd : stalled) close(fd);
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb::bench;
  WebAttackOptions options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: sb-bench-web-attacks --binary PATH [--seconds S] [--idle N] [--slow N]\n"
                 "       [--addresses N] [--flood-mb N] [--ranges N] [--flood-seconds S]\n"
                 "       [--descriptor-limit N] [--memory-bound-mib M]\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  raise_own_descriptor_limit();
  char folder_template[] = "/tmp/sb-web-attacks-XXXXXX";
  if (mkdtemp(folder_template) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path work = folder_template;
  attack_phases(options, work / "attacks");
  end_run(options, work / "x_alone", "x", 0, false);
  end_run(options, work / "x_hostile", "x", 0, true);
  end_run(options, work / "term_alone", "sigterm", SIGTERM, false);
  end_run(options, work / "term_hostile", "sigterm", SIGTERM, true);
  std::filesystem::remove_all(work);
  return failed ? 1 : 0;
}
