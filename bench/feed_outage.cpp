// The broker gone mid-match, measured on a real program: countup-console with the stand-in
// parallel port (whose log gives each tick's start) and --feed to a Mosquitto of its own, the
// match clock running and F1 pressed every second. The broker is killed (SIGKILL) for a while
// and started again on the same port; the program reconnects by itself. The same timeline is
// then run with the broker up all along, and without --feed.
//
// For each run: the tick lateness (median, p99, max), the longest gap between two ticks and the
// ticks seen against those due, over the whole run and over the outage window (from the kill
// to a second after the program was back on the broker; the same span of the other runs). For
// the outage run also: how long after the restart the program was back, whether the state it
// published then was the match as it stands, and its events: posted (the match log has them
// all), received by a subscriber before and after the outage, dropped from the full queue.
//
//   sb-bench-feed-outage --binary PATH [--before S] [--outage S] [--after S] [--max-gap-ms G]
//                        [--outage-only]
//
// Exits 1 when the outage run shows no ticks, a gap between two of its ticks in the outage
// window reached G (default 300 ms), the program did not come back on the broker, its state
// after the reconnection was not the match, or an event was neither received nor counted as
// dropped; the port and match logs are then kept, and their folder named.

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "broker_fixture.h"
#include "figures.h"
#include "port_log_ticks.h"
#include "port_logged_console.h"
#include "tick/tick_source.h"
#include "tick_period.h"

namespace sb::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr uint64_t quiet_between_frames_ns = 10'000'000;  // a frame's writes take about 1 ms
constexpr const char* prefix = "venue/court1";
constexpr const char* home_point_key = "\033OP";  // F1

struct FeedOutageOptions {
  std::string binary;
  double before = 10;
  double outage = 10;
  double after = 10;
  double max_gap_ms = 300;
  bool outage_only = false;
};

bool parse(int argc, char** argv, FeedOutageOptions& options) {
  for (int arg = 1; arg < argc; ++arg) {
    const std::string_view name = argv[arg];
    if (name == "--outage-only") {
      options.outage_only = true;
      continue;
    }
    if (arg + 1 >= argc) return false;
    const char* value = argv[++arg];
    if (name == "--binary")
      options.binary = value;
    else if (name == "--before")
      options.before = std::atof(value);
    else if (name == "--outage")
      options.outage = std::atof(value);
    else if (name == "--after")
      options.after = std::atof(value);
    else if (name == "--max-gap-ms")
      options.max_gap_ms = std::atof(value);
    else
      return false;
  }
  return !options.binary.empty() && options.before >= 1 && options.outage > 0 &&
         options.after >= 1 && options.max_gap_ms > 0;
}

uint64_t ns_since(uint64_t from_ns) { return monotonic_now_ns() - from_ns; }

// The court with the match clock running; presses count its F1 presses, the home team's points.
struct OutageCourt {
  std::unique_ptr<ConsoleSession> session;
  int presses = 0;

  OutageCourt(const FeedOutageOptions& options, const std::string& port_log,
              const std::string& feed, const std::string& match_log) {
    std::vector<std::string> args;
    if (!feed.empty()) args = {"--feed", feed, "--log", match_log};
    session = start_port_logged_console(options.binary, args, port_log);
    std::this_thread::sleep_for(1500ms);  // the first draw
    session->type("a");                   // the first key is only tested for "x"
    std::this_thread::sleep_for(300ms);
    session->type(" ");  // the match clock starts
    std::this_thread::sleep_for(500ms);
  }

  // F1 every second for `seconds`, none in the last half second: nothing is on its way to the
  // broker at the moment the span ends.
  void press_for(double seconds) {
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(std::llround(seconds * 1000));
    for (auto next = start + 500ms; next + 500ms <= end; next += 1s) {
      std::this_thread::sleep_until(next);
      session->type(home_point_key);
      ++presses;
    }
    std::this_thread::sleep_until(end);
  }
};

// Where the outage window lies, and where the run ends: ns since its measurement began.
struct Timeline {
  uint64_t outage_from_ns = 0;
  uint64_t outage_to_ns = 0;  // a second after the program was back on the broker
  uint64_t end_ns = 0;
};

struct RunFigures {
  TickTiming whole;
  TickTiming outage_window;
};

RunFigures figures_of(const std::string& port_log, uint64_t from_ns, const Timeline& timeline) {
  const double period_ns = tick_period_us * 1000.0;
  const auto timing = [&](uint64_t begin, uint64_t end) {
    return tick_timing_of(
        tick_starts_from_port_log(port_log, from_ns + begin, from_ns + end, quiet_between_frames_ns,
                                  static_cast<uint64_t>(period_ns / 2)),
        period_ns);
  };
  return {timing(0, timeline.end_ns), timing(timeline.outage_from_ns, timeline.outage_to_ns)};
}

struct EventCount {
  uint64_t posted = 0;    // lines in the match log
  uint64_t received = 0;  // distinct sequence numbers a subscriber got, all within 1..posted
  uint64_t dropped = 0;   // as the court's final status counts them
  bool numbers_in_range = true;
};

void add_received(const std::vector<test::Received>& messages, std::set<uint64_t>& seqs) {
  for (const test::Received& message : messages) {
    if (!message.topic.ends_with("/events")) continue;
    const nlohmann::json event = nlohmann::json::parse(message.payload, nullptr, false);
    if (event.is_object() && event.contains("seq") && event["seq"].is_number_unsigned())
      seqs.insert(event["seq"].get<uint64_t>());
  }
}

uint64_t lines_in(const std::filesystem::path& file) {
  std::ifstream in(file);
  uint64_t lines = 0;
  for (std::string line; std::getline(in, line);) lines += line.empty() ? 0 : 1;
  return lines;
}

struct OutageResult {
  RunFigures figures;
  Timeline timeline;
  std::optional<double> back_after_restart_s;
  bool state_right = false;
  EventCount events;
};

bool has_home_score(const test::Received& message, int home) {
  if (!message.topic.ends_with("/state")) return false;
  const nlohmann::json state = nlohmann::json::parse(message.payload, nullptr, false);
  return state.is_object() &&
         state.value(nlohmann::json::json_pointer("/fields/home_score"), -1) == home;
}

OutageResult outage_run(const FeedOutageOptions& options, const std::filesystem::path& work) {
  OutageResult result;
  test::Broker broker;
  if (!broker.start()) {
    std::fprintf(stderr, "sb-bench-feed-outage: mosquitto did not start\n%s", broker.log().c_str());
    return result;
  }
  const std::string topics = std::string(prefix) + "/#";
  auto subscriber = std::make_unique<test::Subscriber>(broker.port(), topics);
  const std::string port_log = (work / "outage-port.log").string();
  const std::filesystem::path match_log = work / "outage-match.log";
  OutageCourt court(options, port_log,
                    "mqtt://127.0.0.1:" + std::to_string(broker.port()) + "/" + prefix,
                    match_log.string());
  std::set<uint64_t> seqs;

  const uint64_t from = monotonic_now_ns();
  court.press_for(options.before);
  result.timeline.outage_from_ns = ns_since(from);
  broker.kill();
  add_received(subscriber->messages(), seqs);
  subscriber.reset();
  court.press_for(options.outage);

  if (!broker.start()) {
    std::fprintf(stderr, "sb-bench-feed-outage: mosquitto did not start again\n");
    return result;
  }
  const auto restarted = Clock::now();
  // Subscribed before the program's next attempt (at least half a second after the restart):
  // the events that waited are not retained, so they reach only those already listening.
  subscriber = std::make_unique<test::Subscriber>(broker.port(), topics);
  const bool back = subscriber->wait_for(
      [](const test::Received& m) {
        return m.topic.ends_with("/status") &&
               m.payload.find("\"online\":true") != std::string::npos;
      },
      30s);
  if (back) {
    result.back_after_restart_s = std::chrono::duration<double>(Clock::now() - restarted).count();
    const int home = court.presses;
    result.state_right = subscriber->wait_for(
        [home](const test::Received& m) { return has_home_score(m, home); }, 5s);
  }
  result.timeline.outage_to_ns = ns_since(from) + 1'000'000'000;
  court.press_for(1 + options.after);
  result.timeline.end_ns = ns_since(from);

  court.session->finish();
  subscriber->wait_for(
      [](const test::Received& m) {
        return m.payload.find("\"ended\":true,\"events") != std::string::npos;
      },
      3s);
  add_received(subscriber->messages(), seqs);
  for (const test::Received& message : subscriber->messages()) {
    if (!message.topic.ends_with("/status")) continue;
    const nlohmann::json status = nlohmann::json::parse(message.payload, nullptr, false);
    if (status.is_object() && status.contains("events_dropped"))
      result.events.dropped = status["events_dropped"].get<uint64_t>();
  }
  result.events.posted = lines_in(match_log);
  result.events.received = seqs.size();
  result.events.numbers_in_range =
      seqs.empty() || (*seqs.begin() >= 1 && *seqs.rbegin() <= result.events.posted);
  result.figures = figures_of(port_log, from, result.timeline);
  return result;
}

// The outage run's timeline with nothing happening to the broker: kept up all along
// (with_feed), or no --feed at all.
RunFigures comparison_run(const FeedOutageOptions& options, const std::filesystem::path& work,
                          const Timeline& timeline, bool with_feed) {
  const std::string label = with_feed ? "broker-up" : "without-feed";
  std::optional<test::Broker> broker;
  std::string feed;
  if (with_feed) {
    broker.emplace();
    if (!broker->start()) return {};
    feed = "mqtt://127.0.0.1:" + std::to_string(broker->port()) + "/" + prefix;
  }
  const std::string port_log = (work / (label + "-port.log")).string();
  OutageCourt court(options, port_log, feed, (work / (label + "-match.log")).string());
  const uint64_t from = monotonic_now_ns();
  const auto seconds = [](uint64_t ns) { return static_cast<double>(ns) / 1e9; };
  court.press_for(seconds(timeline.outage_from_ns));
  court.press_for(seconds(timeline.outage_to_ns - timeline.outage_from_ns));
  court.press_for(seconds(timeline.end_ns - timeline.outage_to_ns));
  court.session->finish();
  return figures_of(port_log, from, timeline);
}

void print_timing(const std::string& name, const TickTiming& timing) {
  print_figure(name + ".ticks_seen", static_cast<double>(timing.ticks_seen), "ticks");
  print_figure(name + ".ticks_due", static_cast<double>(timing.ticks_due), "ticks");
  print_figure(name + ".lateness_median", static_cast<double>(timing.lateness_us.percentile(0.5)),
               "us");
  print_figure(name + ".lateness_p99", static_cast<double>(timing.lateness_us.percentile(0.99)),
               "us");
  print_figure(name + ".lateness_max", static_cast<double>(timing.lateness_us.max()), "us");
  print_figure(name + ".longest_gap", static_cast<double>(timing.longest_gap_ns) / 1e6, "ms");
}

void print_run(const std::string& label, const RunFigures& figures) {
  print_timing("feed_outage." + label, figures.whole);
  print_timing("feed_outage." + label + ".outage_window", figures.outage_window);
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb::bench;
  FeedOutageOptions options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: sb-bench-feed-outage --binary PATH [--before S] [--outage S] [--after S] "
                 "[--max-gap-ms G] [--outage-only]\n");
    return 2;
  }
  char folder[] = "/tmp/sb-feed-outage-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path work = folder;

  const OutageResult outage = outage_run(options, work);
  const Timeline& timeline = outage.timeline;
  print_figure("feed_outage.outage", options.outage, "s");
  print_figure("feed_outage.outage_window",
               static_cast<double>(timeline.outage_to_ns - timeline.outage_from_ns) / 1e9, "s");
  print_figure("feed_outage.back_after_restart", outage.back_after_restart_s.value_or(-1), "s");
  print_figure("feed_outage.state_right_after_reconnect", outage.state_right ? 1 : 0, "yes");
  print_figure("feed_outage.events_posted", static_cast<double>(outage.events.posted), "events");
  print_figure("feed_outage.events_received", static_cast<double>(outage.events.received),
               "events");
  print_figure("feed_outage.events_dropped", static_cast<double>(outage.events.dropped), "events");
  print_run("with_outage", outage.figures);
  if (!options.outage_only && timeline.end_ns > 0) {
    print_run("broker_up", comparison_run(options, work, timeline, true));
    print_run("without_feed", comparison_run(options, work, timeline, false));
  }

  const char* failure = nullptr;
  if (outage.figures.outage_window.ticks_seen == 0) {
    failure = "no ticks in the port log";
  } else if (!outage.back_after_restart_s) {
    failure = "the program did not come back on the broker";
  } else if (!outage.state_right) {
    failure = "the state after the reconnection was not the match";
  } else if (!outage.events.numbers_in_range ||
             outage.events.received + outage.events.dropped != outage.events.posted) {
    failure = "an event was neither received nor counted as dropped";
  } else if (static_cast<double>(outage.figures.outage_window.longest_gap_ns) >=
             options.max_gap_ms * 1e6) {
    failure = "a tick waited during the outage";
  }
  if (failure != nullptr) {
    std::fprintf(stderr, "sb-bench-feed-outage: %s (the port and match logs are kept in %s)\n",
                 failure, folder);
    return 1;
  }
  std::filesystem::remove_all(work);
  return 0;
}
