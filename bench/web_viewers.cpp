// Measures the audience view under load: many viewers on the event stream while the host's tick
// source runs a program's whole tick on the simulated platform (its port bytes decoded by the
// virtual board, the clock running) and publishes the snapshot after every tick, as the host
// does. Prints "name: value unit" lines. Exits 1 when a viewer missed a frame or was dropped,
// so a short run can stand as a test.
//
//   web_viewers [--viewers N] [--seconds S] [--program NAME]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "event_stream_client.h"
#include "program_board.h"
#include "programs/catalogue.h"
#include "sim_platform.h"
#include "started_program.h"
#include "support/host_snapshot.h"
#include "support/tick_snapshot.h"
#include "tick/tick_schedule.h"
#include "tick/tick_source.h"
#include "web/web_view.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ViewersOptions {
  int viewers = 50;
  double seconds = 60;
  std::string program = "countup-console";
};

ViewersOptions parse(int argc, char** argv) {
  ViewersOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--viewers") == 0) options.viewers = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--seconds") == 0) options.seconds = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--program") == 0) options.program = argv[i + 1];
  }
  return options;
}

// The wall clock's hundredths at tick `index`, so that the program's clock runs at its real pace.
uint64_t hundredths_at(uint64_t index) { return sb::tick_offset_ns(index) / 10'000'000; }

// What one viewer saw of the stream.
struct ViewerLog {
  std::atomic<bool> connected{false};
  uint64_t first = 0;
  uint64_t last = 0;
  uint64_t received = 0;
  uint64_t gaps = 0;  // frames missing between two received ones
  std::vector<double> latencies_ms;
};

// Publish times by version, written by the tick before it publishes that version.
class PublishTimes {
 public:
  explicit PublishTimes(std::size_t capacity) : times_(capacity) {}
  void set(uint64_t version, Clock::time_point at) {
    if (version < times_.size()) times_[version].store(at.time_since_epoch().count());
  }
  bool get(uint64_t version, Clock::time_point& at) const {
    if (version >= times_.size()) return false;
    at = Clock::time_point(Clock::duration(times_[version].load()));
    return true;
  }

 private:
  std::vector<std::atomic<Clock::rep>> times_;
};

// Viewer `index` connects from its own loopback address, as each screen of a hall has its own.
std::string source_address(std::size_t index) {
  return "127.0.1." + std::to_string(1 + index % 250);
}

void watch(uint16_t port, std::size_t index, ViewerLog& log, const PublishTimes& published) {
  sb::web::client::StreamRequest request;
  request.port = port;
  request.source = source_address(index);
  request.read_timeout = std::chrono::seconds(10);
  sb::web::client::read_event_stream(
      request,
      [&](const sb::web::client::StreamEvent& event) {
        const auto now = Clock::now();
        const uint64_t id = event.id;
        if (log.received == 0) {
          log.first = id;
        } else if (id > log.last + 1) {
          log.gaps += id - log.last - 1;
        }
        log.last = id;
        ++log.received;
        Clock::time_point at;
        if (published.get(id, at) && at.time_since_epoch().count() != 0) {
          log.latencies_ms.push_back(std::chrono::duration<double, std::milli>(now - at).count());
        }
        return true;
      },
      [&](int) { log.connected = true; });
}

void print(const char* name, double value, const char* unit) {
  std::printf("%s: %.3f %s\n", name, value, unit);
}

}  // namespace

int main(int argc, char** argv) {
  const ViewersOptions options = parse(argc, argv);
  const sb::ProgramInfo* info = sb::find_program(options.program.c_str());
  if (info == nullptr) {
    std::fprintf(stderr, "no program '%s'\n", options.program.c_str());
    return 2;
  }
  sb::SimPlatform platform(sb::board_config(*info), false);
  sb::bench::StartedProgram program(*info, platform, [&](uint8_t key) {
    platform.queue_keys(std::span<const uint8_t>(&key, 1));
  });
  sb::web::ProgramFacts facts{info->name, info->board.positions, {}};
  for (const sb::RecordField& field : program.match_record().fields) {
    facts.field_names.emplace_back(field.name);
  }

  sb::SnapshotChannel channel;
  sb::web::WebConfig config;
  config.limits.max_viewers = static_cast<std::size_t>(options.viewers);
  sb::web::WebView view(channel, facts, config);
  std::string error;
  if (!view.start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  const std::size_t expected_ticks = static_cast<std::size_t>(options.seconds * 19) + 100;
  PublishTimes published(expected_ticks * 2);
  std::vector<ViewerLog> logs(static_cast<std::size_t>(options.viewers));
  std::vector<std::thread> viewers;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    viewers.emplace_back([&, i] { watch(view.port(), i, logs[i], published); });
  }
  for (ViewerLog& log : logs) {
    while (!log.connected) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  std::atomic<uint64_t> version{0};
  std::vector<double> publish_us;  // written by the tick thread only, read after it stopped
  publish_us.reserve(expected_ticks * 2);
  uint64_t last_index = 0;
  std::vector<double> late_ms;  // tick thread only, read after it stopped
  late_ms.reserve(expected_ticks * 2);
  sb::TickSource* running = nullptr;
  sb::TickSource tick([&](uint64_t index) {
    const uint64_t deadline = running->start_ns() + sb::tick_offset_ns(index);
    const uint64_t now = sb::monotonic_now_ns();
    if (late_ms.size() < late_ms.capacity()) {
      late_ms.push_back(now > deadline ? static_cast<double>(now - deadline) / 1e6 : 0.0);
    }
    platform.advance_wall_clock(
        static_cast<uint32_t>(hundredths_at(index) - hundredths_at(last_index)));
    last_index = index;
    program.tick();
    const uint64_t next = version.load() + 1;
    const auto before = Clock::now();
    published.set(next, before);
    channel.publish(sb::make_snapshot(platform.board(), program.match_record()));
    const int64_t took =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - before).count();
    version = next;
    if (publish_us.size() < publish_us.capacity())
      publish_us.push_back(static_cast<double>(took) / 1e3);
  });
  running = &tick;
  const auto started = Clock::now();
  tick.start();
  std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
  tick.stop();
  sb::TickSnapshot last = sb::make_snapshot(platform.board(), program.match_record());
  last.ended = true;
  published.set(version + 1, Clock::now());
  channel.publish(last);
  const uint64_t final_version = version + 1;
  for (std::thread& viewer : viewers) viewer.join();
  const double ran = std::chrono::duration<double>(Clock::now() - started).count();
  view.stop();

  const sb::TickStats stats = tick.stats();
  const sb::web::FeedFigures figures = view.figures();
  uint64_t missing = 0;
  uint64_t fewest = UINT64_MAX;
  std::vector<double> latencies;
  for (const ViewerLog& log : logs) {
    missing += log.received == 0 ? final_version
                                 : (log.first - 1) + log.gaps +
                                       (final_version - std::min(final_version, log.last));
    fewest = std::min(fewest, log.received);
    latencies.insert(latencies.end(), log.latencies_ms.begin(), log.latencies_ms.end());
  }
  const auto percentile = [](std::vector<double>& values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
  };

  std::printf("program: %s\n", info->name);
  print("viewers", options.viewers, "clients");
  print("run_time", ran, "s");
  print("ticks", static_cast<double>(stats.fired), "ticks");
  print("tick_late_p50", percentile(late_ms, 0.50), "ms");
  print("tick_late_p99", percentile(late_ms, 0.99), "ms");
  print("tick_late_max", static_cast<double>(stats.max_late_ns) / 1e6, "ms");
  print("ticks_dropped", static_cast<double>(stats.dropped), "ticks");
  print("tick_realtime", stats.realtime ? 1 : 0, "flag");
  print("publish_p50", percentile(publish_us, 0.50), "us");
  print("publish_p99", percentile(publish_us, 0.99), "us");
  print("publish_max", percentile(publish_us, 1.0), "us");
  print("frames_published", static_cast<double>(final_version), "frames");
  print("frames_skipped_by_feed", static_cast<double>(figures.frames_skipped), "frames");
  print("viewer_frames_min", static_cast<double>(fewest), "frames");
  print("viewer_frames_missing", static_cast<double>(missing), "frames");
  print("viewers_dropped", static_cast<double>(figures.viewers_dropped), "clients");
  print("frame_latency_p50", percentile(latencies, 0.50), "ms");
  print("frame_latency_p99", percentile(latencies, 0.99), "ms");
  print("frame_latency_max", percentile(latencies, 1.0), "ms");
  const bool every_frame =
      missing == 0 && figures.viewers_dropped == 0 && figures.frames_skipped == 0;
  std::printf("%s\n",
              every_frame ? "every viewer received every frame" : "FAILED: a viewer missed frames");
  return every_frame ? 0 : 1;
}
