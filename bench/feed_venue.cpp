// The venue feed measured: a Mosquitto of its own, courts that run a console program in a
// pseudo-terminal with --feed (and the stand-in parallel port, whose log gives each tick's
// start), and dashboard readers subscribed to every court's state.
//
// Key to subscriber: F1 typed into one court's terminal at a random phase against the tick,
// until a reader gets the state with the new points. Venue: N courts with the clock running and
// R readers, the tick lateness of every court read from its port log, each program's CPU and
// the broker's; and the same courts without --feed, for the tick lateness without the feed.
//
//   sb-bench-feed-venue --binary PATH [--courts N] [--readers R] [--seconds S] [--presses P]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "broker_fixture.h"
#include "console_session.h"
#include "figures.h"
#include "port_log_ticks.h"
#include "port_logged_console.h"
#include "tick/tick_source.h"
#include "tick_period.h"

namespace sb::bench {
namespace {

using namespace std::chrono_literals;
constexpr uint64_t quiet_between_frames_ns = 10'000'000;

// The venue runs twice, with and without the feed, so the default 50 courts mean 100 program
// starts besides the single court of the key test.
struct FeedVenueOptions {
  std::string binary;
  int courts = 50;
  int readers = 200;
  double seconds = 30;
  int presses = 100;
};

bool parse(int argc, char** argv, FeedVenueOptions& options) {
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    const char* value = argv[arg + 1];
    if (name == "--binary")
      options.binary = value;
    else if (name == "--courts")
      options.courts = std::atoi(value);
    else if (name == "--readers")
      options.readers = std::atoi(value);
    else if (name == "--seconds")
      options.seconds = std::atof(value);
    else if (name == "--presses")
      options.presses = std::atoi(value);
    else
      return false;
  }
  // The loop reads whole pairs and leaves a last name without its value unread; the odd argc
  // catches that, since the program's name plus pairs is always odd. Courts and seconds must be
  // above 0 because the CPU figures divide by them.
  return argc % 2 == 1 && !options.binary.empty() && options.courts > 0 && options.seconds > 0;
}

std::unique_ptr<ConsoleSession> start_court(const FeedVenueOptions& options,
                                            const std::string& port_log, const std::string& feed) {
  std::vector<std::string> args;
  if (!feed.empty()) args = {"--feed", feed};
  return start_port_logged_console(options.binary, args, port_log);
}

// Sends one press at a time and waits for its score before the next, so a latency belongs to one
// key. The press number stands for the score expected, which relies on each F1 adding one home
// point.
void key_to_subscriber(const FeedVenueOptions& options, test::Broker& broker,
                       const std::filesystem::path& work) {
  const std::string feed = "mqtt://127.0.0.1:" + std::to_string(broker.port()) + "/venue/key";
  test::Subscriber reader(broker.port(), "venue/key/state");
  auto court = start_court(options, (work / "key-port.log").string(), feed);
  std::this_thread::sleep_for(1500ms);
  court->type("a");  // the first key is only tested for "x"
  std::this_thread::sleep_for(300ms);
  // The fixed seed repeats the same phases on every run, which keeps runs comparable.
  std::mt19937 random(15);
  std::uniform_int_distribution<int> phase_us(0, static_cast<int>(tick_period_us));
  LatenessHistogram latency_us;
  int missed = 0;
  for (int press = 1; press <= options.presses; ++press) {
    // The random part spans a whole tick period, so presses fall anywhere between two ticks rather
    // than in step with them; the 100 ms sets them apart.
    std::this_thread::sleep_for(std::chrono::microseconds(100'000 + phase_us(random)));
    // The closing comma keeps a score of 1 from matching 10 or 12. The score is taken modulo 100,
    // so press 99 looks for 99 and press 100 for 0.
    const std::string wanted = "\"home_score\":" + std::to_string(press % 100) + ",";
    // Taken before the key is written, so the time includes the way through the terminal.
    const auto sent = std::chrono::steady_clock::now();
    court->type("\033OP");
    if (reader.wait_for(
            [&](const test::Received& m) { return m.payload.find(wanted) != std::string::npos; },
            2s)) {
      latency_us.add(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                               std::chrono::steady_clock::now() - sent)
                                               .count()));
    } else {
      // A press without its state within 2 s stays out of the histogram; the percentiles cover
      // only those that arrived, so read them beside this count.
      ++missed;
    }
  }
  court->finish();
  print_figure("feed.key_to_subscriber_p50", static_cast<double>(latency_us.percentile(0.5)) / 1000,
               "ms");
  print_figure("feed.key_to_subscriber_p99",
               static_cast<double>(latency_us.percentile(0.99)) / 1000, "ms");
  print_figure("feed.key_to_subscriber_max", static_cast<double>(latency_us.max()) / 1000, "ms");
  print_figure("feed.key_to_subscriber_missed", missed, "presses");
}

// Both runs take the same steps and timings, so their tick figures differ by the feed and its
// readers. Start-up, first key and clock start all come before the measured span.
void venue(const FeedVenueOptions& options, test::Broker& broker, const std::filesystem::path& work,
           bool with_feed) {
  const std::string label = with_feed ? "feed.venue." : "feed.venue_without_feed.";
  std::vector<std::unique_ptr<test::Subscriber>> readers;
  if (with_feed) {
    for (int i = 0; i < options.readers; ++i) {
      // The + stands for one topic level, so each reader gets the state of every court: with 200
      // readers and 50 courts, one state from each court makes 10000 deliveries.
      readers.push_back(std::make_unique<test::Subscriber>(broker.port(), "venue/+/state"));
    }
  }
  std::vector<std::unique_ptr<ConsoleSession>> courts;
  std::vector<std::string> logs;
  for (int i = 0; i < options.courts; ++i) {
    // The label in the name keeps the logs of the two runs apart in their shared folder.
    logs.push_back((work / (label + std::to_string(i) + ".log")).string());
    const std::string feed = with_feed ? "mqtt://127.0.0.1:" + std::to_string(broker.port()) +
                                             "/venue/court" + std::to_string(i)
                                       : "";
    courts.push_back(start_court(options, logs.back(), feed));
  }
  std::this_thread::sleep_for(2s);
  for (auto& court : courts) court->type("a");
  std::this_thread::sleep_for(300ms);
  // The blank starts the match clock; the second after it lets the courts settle before the
  // baselines are read.
  for (auto& court : courts) court->type(" ");
  std::this_thread::sleep_for(1s);
  std::vector<double> cpu_before;
  for (auto& court : courts) cpu_before.push_back(court->cpu_seconds());
  const double broker_before = broker.cpu_seconds();
  const uint64_t from = monotonic_now_ns();
  std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
  const uint64_t to = monotonic_now_ns();
  double cpu_max = 0;
  double cpu_sum = 0;
  for (std::size_t i = 0; i < courts.size(); ++i) {
    // Percent of one processor: 0.6 s of CPU time in a 30 s span is 2. This must be read before
    // finish, which reaps the program and clears its pid.
    const double share = (courts[i]->cpu_seconds() - cpu_before[i]) / options.seconds * 100;
    cpu_max = std::max(cpu_max, share);
    cpu_sum += share;
  }
  const double broker_share = (broker.cpu_seconds() - broker_before) / options.seconds * 100;
  // The programs end before their logs are read; what they write while ending lies after the
  // span's end.
  for (auto& court : courts) court->finish();
  LatenessHistogram lateness;  // each court's p99
  uint64_t seen = 0;
  uint64_t due = 0;
  uint64_t longest_gap = 0;
  const double period_ns = tick_period_us * 1000.0;
  for (const std::string& log : logs) {
    const TickTiming timing =
        tick_timing_of(tick_starts_from_port_log(log, from, to, quiet_between_frames_ns,
                                                 static_cast<uint64_t>(period_ns / 2)),
                       period_ns);
    // One value per court goes in, so the median below is that of the middle court and the maximum
    // that of the worst, not figures over all ticks pooled.
    lateness.add(timing.lateness_us.percentile(0.99));
    seen += timing.ticks_seen;
    due += timing.ticks_due;
    // Ticks add up over the courts, but the gap is the longest that a single court had.
    longest_gap = std::max(longest_gap, timing.longest_gap_ns);
  }
  print_figure(label + "courts", options.courts, "programs");
  print_figure(label + "readers", with_feed ? options.readers : 0, "subscribers");
  print_figure(label + "tick_lateness_p99_median_court",
               static_cast<double>(lateness.percentile(0.5)), "us");
  print_figure(label + "tick_lateness_p99_worst_court", static_cast<double>(lateness.max()), "us");
  print_figure(label + "longest_tick_gap", static_cast<double>(longest_gap) / 1e6, "ms");
  print_figure(label + "ticks_seen", static_cast<double>(seen), "ticks");
  print_figure(label + "ticks_due", static_cast<double>(due), "ticks");
  print_figure(label + "program_cpu_mean", cpu_sum / static_cast<double>(courts.size()), "%");
  print_figure(label + "program_cpu_max", cpu_max, "%");
  if (with_feed) print_figure(label + "broker_cpu", broker_share, "%");
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  using namespace sb::bench;
  FeedVenueOptions options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: sb-bench-feed-venue --binary PATH [--courts N] [--readers R] "
                 "[--seconds S] [--presses P]\n");
    return 2;
  }
  // mkdtemp writes the folder's real name over the X's, so this must be a writable array.
  char folder[] = "/tmp/sb-feed-venue-XXXXXX";
  const std::filesystem::path work = mkdtemp(folder);
  sb::test::Broker broker;
  if (!broker.start()) {
    std::fprintf(stderr, "sb-bench-feed-venue: mosquitto did not start\n%s", broker.log().c_str());
    return 1;
  }
  // The three measurements run one after another on the same broker, so the key latency is taken
  // with a single court and no venue load.
  key_to_subscriber(options, broker, work);
  venue(options, broker, work, false);
  venue(options, broker, work, true);
  std::filesystem::remove_all(work);
  return 0;
}
