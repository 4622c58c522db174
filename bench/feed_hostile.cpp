// The feed against brokers that are broken or hostile, measured on the real program:
// countup-console with the stand-in parallel port (whose log gives each tick's start) and --feed
// to one such broker (testing/broker/hostile_broker.h), or to a Mosquitto whose access rules deny
// the court's prefix; the match clock running and F1 pressed every second. For each case: the
// ticks seen of those due, the longest gap between two ticks, the program's highest resident
// memory, its processor time, what the notice line said, and how long "x" took to end it.
//
//   sb-bench-feed-hostile --binary PATH [--seconds S] [--cases NAME,NAME...]
//
// S (default 25) must pass the frozen broker's detection: one and a half keep-alive periods of
// 10 s after the last packet.
//
// Exits 1 when a case lost ticks (a gap of 300 ms or more), its notice said nothing of the
// case, the program held more than 64 MiB or "x" took longer than 2.5 s.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "broker_fixture.h"
#include "figures.h"
#include "hostile_broker.h"
#include "port_log_ticks.h"
#include "port_logged_console.h"
#include "tick/tick_source.h"
#include "tick_period.h"

namespace sb::bench {
namespace {

using namespace std::chrono_literals;
constexpr uint64_t quiet_between_frames_ns = 10'000'000;
constexpr const char* home_point_key = "\033OP";  // F1
constexpr double most_resident_mib = 64;
constexpr double longest_end_s = 2.5;
constexpr double longest_gap_ms = 300;

struct Case {
  const char* name;
  std::optional<test::HostileKind> kind;  // none: Mosquitto denying the prefix
  const char* says;                       // what the notice line must hold
};

const Case cases[] = {
    {"acl_denied", std::nullopt, "not authorised (0x87)"},
    {"mqtt311_only", test::HostileKind::mqtt311_only, "speaks only MQTT 3.1.1"},
    {"acknowledges_nothing", test::HostileKind::acknowledges_nothing, "has not acknowledged"},
    {"frozen", test::HostileKind::frozen, "the broker stopped answering"},
    {"closes_at_once", test::HostileKind::closes_at_once, "the broker closed the connection"},
    {"huge_publish", test::HostileKind::huge_publish, "a court takes"},
    {"pingresp_flood", test::HostileKind::pingresp_flood, "more packets than a court needs"},
};

double resident_peak_mib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  }
  return 0;
}

// The line of the text that holds `part`, as a reader of the screen sees it.
std::string line_holding(const std::string& text, std::string_view part) {
  const std::size_t at = text.rfind(part);
  if (at == std::string::npos) return {};
  std::size_t begin = text.rfind("feed", at);
  if (begin == std::string::npos || at - begin > 200) begin = at > 80 ? at - 80 : 0;
  std::size_t end = text.find_first_of("\r\n", at);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(begin, std::min<std::size_t>(end - begin, 240));
  for (std::size_t blanks; (blanks = line.find("  ")) != std::string::npos;) line.erase(blanks, 1);
  return line;
}

bool run_case(const Case& c, const std::string& binary, double seconds,
              const std::filesystem::path& work) {
  std::unique_ptr<test::HostileBroker> hostile;
  std::unique_ptr<test::Broker> mosquitto;
  uint16_t port = 0;
  if (c.kind) {
    hostile = std::make_unique<test::HostileBroker>(*c.kind);
    port = hostile->port();
  } else {
    test::BrokerSettings denying;
    denying.acl = "topic read venue/#\n";
    mosquitto = std::make_unique<test::Broker>(denying);
    if (!mosquitto->start()) {
      std::fprintf(stderr, "feed_hostile: Mosquitto does not start: %s\n",
                   mosquitto->log().c_str());
      return false;
    }
    port = mosquitto->port();
  }
  const std::string port_log = (work / (std::string(c.name) + "-port.log")).string();
  const std::string feed = "mqtt://127.0.0.1:" + std::to_string(port) + "/venue/court1";
  std::unique_ptr<ConsoleSession> session =
      start_port_logged_console(binary, {"--feed", feed}, port_log, 40, 100);
  const uint64_t from_ns = monotonic_now_ns();
  std::this_thread::sleep_for(1500ms);
  session->type("a");
  std::this_thread::sleep_for(300ms);
  session->type(" ");
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1s);
    session->type(home_point_key);
  }
  const uint64_t to_ns = monotonic_now_ns();
  const double resident = resident_peak_mib(session->pid());
  const double processor = session->cpu_seconds();
  const std::string said = line_holding(session->recent_text(), c.says);
  const SessionEnd ended = session->end_by("x", 0, 10);
  const double period_ns = tick_period_us * 1000.0;
  const TickTiming timing = tick_timing_of(
      tick_starts_from_port_log(port_log, from_ns + 2'000'000'000ULL, to_ns,
                                quiet_between_frames_ns, static_cast<uint64_t>(period_ns / 2)),
      period_ns);
  const std::string prefix = std::string("feed_hostile.") + c.name + ".";
  print_figure(prefix + "ticks_seen", static_cast<double>(timing.ticks_seen), "ticks");
  print_figure(prefix + "ticks_due", static_cast<double>(timing.ticks_due), "ticks");
  print_figure(prefix + "longest_tick_gap", static_cast<double>(timing.longest_gap_ns) / 1e6, "ms");
  print_figure(prefix + "resident_peak", resident, "MiB");
  print_figure(prefix + "cpu", processor, "s");
  print_figure(prefix + "end_by_x", ended.seconds, "s");
  std::printf("%snotice: %s\n", prefix.c_str(), said.empty() ? "(nothing)" : said.c_str());
  std::fflush(stdout);
  const bool good = timing.ticks_seen > 0 &&
                    static_cast<double>(timing.longest_gap_ns) / 1e6 < longest_gap_ms &&
                    !said.empty() && resident < most_resident_mib && ended.ended &&
                    ended.seconds < longest_end_s && ended.status == 0;
  if (!good) std::fprintf(stderr, "feed_hostile: %s failed\n", c.name);
  return good;
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  std::string binary;
  double seconds = 25;
  std::string only;
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    if (name == "--binary") binary = argv[arg + 1];
    if (name == "--seconds") seconds = std::atof(argv[arg + 1]);
    if (name == "--cases") only = "," + std::string(argv[arg + 1]) + ",";
  }
  if (binary.empty() || seconds < 3) {
    std::fprintf(stderr, "usage: sb-bench-feed-hostile --binary PATH [--seconds S]\n");
    return 2;
  }
  char folder[] = "/tmp/sb-feed-hostile-XXXXXX";
  const std::filesystem::path work = mkdtemp(folder);
  bool good = true;
  for (const sb::bench::Case& c : sb::bench::cases) {
    if (!only.empty() && only.find("," + std::string(c.name) + ",") == std::string::npos) continue;
    good = sb::bench::run_case(c, binary, seconds, work) && good;
  }
  if (good)
    std::filesystem::remove_all(work);
  else
    std::fprintf(stderr, "feed_hostile: the port logs are kept in %s\n", work.c_str());
  return good ? 0 : 1;
}
