// The broker link against a real Mosquitto started by the test: a scripted match as a subscriber
// sees it (the events in order, the retained state and status, also for a subscriber that comes
// late), the refusals each with its message, and the broker killed for 10 s in the middle of a
// match: the state right after the reconnection, every event delivered or counted as dropped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "broker_fixture.h"
#include "countup/countup_edition.h"
#include "feed/mqtt_link.h"
#include "feed/state_document.h"
#include "hostile_broker.h"
#include "log/match_watcher.h"
#include "loopback_port.h"
#include "process_probe.h"
#include "snapshot_builder.h"

namespace sb::feed {
namespace {

using namespace std::chrono_literals;
using test::Broker;
using test::Received;
using test::Subscriber;

// One table for both the watcher and the snapshot builder, so the two agree on the fields.
const std::span<const RecordField> fields = countup_record_fields(countup_console_edition);

// What the link says while it is down, as the operator's notice line would show it.
class Problems {
 public:
  // The sink keeps a pointer to this object, so each test declares its Problems before the link,
  // which is then destroyed first. The mutex allows the link to report from another thread.
  MqttLink::ProblemSink sink() {
    return [this](const std::string& text) {
      const std::lock_guard<std::mutex> guard(mutex_);
      said_.push_back(text);
    };
  }
  // Searches everything said so far, so a text that arrived before the call counts as well.
  bool wait_for(const std::string& part, std::chrono::milliseconds timeout) {
    const auto give_up = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < give_up) {
      {
        const std::lock_guard<std::mutex> guard(mutex_);
        for (const std::string& text : said_) {
          if (text.find(part) != std::string::npos) return true;
        }
      }
      // Sleeps outside the lock, so the sink can add a line meanwhile.
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  std::string all() {
    const std::lock_guard<std::mutex> guard(mutex_);
    std::string text;
    for (const std::string& line : said_) text += "[" + line + "] ";
    return text;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> said_;
};

// The short retry times keep the tests quick. The default prefix must match the topics spelled out
// in events_of and in the tests. Connections are plain unless a test sets address.tls afterwards.
LinkSettings settings_for(uint16_t port, const std::string& prefix = "venue/court1") {
  LinkSettings settings;
  settings.address = {false, "127.0.0.1", port, prefix};
  settings.program = "countup-console";
  settings.first_retry = 200ms;
  settings.last_retry = 1000ms;
  return settings;
}

// The court: a watcher on the link, fed the snapshots of a test.
struct Court {
  Court(LinkSettings settings, Problems& problems)
      : link(std::move(settings), problems.sink()),
        watcher(
            {"countup-console", fields}, {&link},
            [this](const TickSnapshot& snapshot) { link.state(state.of(snapshot)); },
            [] { return std::chrono::system_clock::now(); }) {}
  MqttLink link;
  const StateDocument state{"countup-console", fields, {}};
  MatchWatcher watcher;
  test::SnapshotBuilder snapshots{fields};
};

bool wait_until(const std::function<bool()>& test, std::chrono::milliseconds timeout) {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < give_up) {
    if (test()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last look after the deadline, for a condition that came true during the final sleep.
  return test();
}

// Keeps the order of arrival, which the sequence checks rely on. A payload that is not JSON throws
// and so fails the test.
std::vector<nlohmann::json> events_of(const std::vector<Received>& messages) {
  std::vector<nlohmann::json> events;
  for (const Received& message : messages) {
    if (message.topic == "venue/court1/events")
      events.push_back(nlohmann::json::parse(message.payload));
  }
  return events;
}

// Later messages replace earlier ones, so the result is the newest document on the topic, or
// nothing if none came.
std::optional<nlohmann::json> last_on(const std::vector<Received>& messages,
                                      const std::string& topic) {
  std::optional<nlohmann::json> last;
  for (const Received& message : messages) {
    if (message.topic == topic) last = nlohmann::json::parse(message.payload);
  }
  return last;
}

TEST(BrokerLink, AScriptedMatchAsASubscriberSeesIt) {
  Broker broker;
  ASSERT_TRUE(broker.start()) << broker.log();
  Subscriber live(broker.port(), "venue/#");
  ASSERT_TRUE(wait_until([&] { return live.connected(); }, 5s));
  Problems problems;
  Court court(settings_for(broker.port()), problems);
  ASSERT_TRUE(wait_until([&] { return court.link.connected(); }, 5s)) << problems.all();

  const std::vector<TickSnapshot> match = {
      court.snapshots.next({{"period", 1}, {"limit_minutes", 30}, {"hundredths", 100}}),
      court.snapshots.next({{"home_score", 1}}),
      court.snapshots.next({{"running", 1}}),
      court.snapshots.next({{"seconds", 1}}, 18),
      court.snapshots.next({{"guest_score", 2}, {"guest_fouls", 1}}),
      court.snapshots.next({{"running", 0}}),
      court.snapshots.next({{"horn_ticks", 20}}),
  };
  for (const TickSnapshot& snapshot : match) court.watcher.observe(snapshot);
  TickSnapshot last = match.back();
  last.ended = true;
  court.watcher.observe(last);
  court.watcher.post(MatchEvent{"end", {}}.with("how", "quit"));
  const LinkReport report = court.link.finish(3s);
  EXPECT_EQ(report.delivered, 8u);
  EXPECT_EQ(report.dropped + report.undelivered, 0u);

  ASSERT_TRUE(live.wait_for(
      [](const Received& m) {
        return m.payload.find("\"ended\":true,\"events") != std::string::npos;
      },
      5s));
  const std::vector<nlohmann::json> events = events_of(live.messages());
  std::vector<std::string> kinds;
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i]["seq"], i + 1);
    kinds.push_back(events[i]["kind"].get<std::string>() +
                    (events[i].contains("team") ? ":" + events[i]["team"].get<std::string>() : ""));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"start", "points:home", "clock_start", "points:guest",
                                             "foul:guest", "clock_stop", "horn", "end"}));
  EXPECT_EQ(events[4]["guest"], 2);
  EXPECT_EQ(events[4]["played"], 1);

  // A dashboard opened later gets the match and the court's status from the retained messages.
  Subscriber late(broker.port(), "venue/+/+");
  ASSERT_TRUE(
      late.wait_for([](const Received& m) { return m.topic == "venue/court1/status"; }, 5s));
  ASSERT_TRUE(late.wait_for([](const Received& m) { return m.topic == "venue/court1/state"; }, 5s));
  const auto state = last_on(late.messages(), "venue/court1/state");
  EXPECT_EQ((*state)["ended"], true);
  EXPECT_EQ((*state)["fields"]["home_score"], 1);
  EXPECT_EQ((*state)["fields"]["guest_score"], 2);
  EXPECT_EQ((*state)["fields"]["guest_fouls"], 1);
  const auto status = last_on(late.messages(), "venue/court1/status");
  EXPECT_EQ((*status)["online"], false);
  // When it ended, so that a dashboard opened later can leave a long-ended court out.
  const std::time_t now = std::time(nullptr);
  std::tm ended{};
  const std::string ended_at = status->value("ended_at", "");
  ASSERT_NE(strptime(ended_at.c_str(), "%Y-%m-%dT%H:%M:%SZ", &ended), nullptr) << *status;
  EXPECT_LE(std::abs(std::difftime(timegm(&ended), now)), 60.0) << *status;
  for (const Received& message : late.messages()) {
    EXPECT_TRUE(message.retained) << message.topic;
    EXPECT_NE(message.topic, "venue/court1/events");  // events are not kept for later readers
  }
}

TEST(BrokerLink, TheWillMarksACourtThatVanishesOffline) {
  Broker broker;
  ASSERT_TRUE(broker.start()) << broker.log();
  Subscriber watcher(broker.port(), "venue/+/status");
  Problems problems;
  {
    // The inner scope ends the court while the subscriber lives on to see the status change.
    Court court(settings_for(broker.port()), problems);
    ASSERT_TRUE(watcher.wait_for(
        [](const Received& m) { return m.payload.find("\"online\":true") != std::string::npos; },
        5s));
    // Destroyed without finish: the connection drops as when the program is killed.
  }
  EXPECT_TRUE(watcher.wait_for(
      [](const Received& m) { return m.payload.find("\"online\":false") != std::string::npos; },
      5s));
}

// One broker setup, the link's side of it, and a part of the text the link must then report.
struct BrokerRefusal {
  const char* what;
  bool broker_password;  // the broker's settings: a password file,
  bool broker_tls;       // a TLS listener
  std::optional<FeedCredentials> credentials;
  bool tls = false;
  bool right_ca = false;
  bool broker_runs = true;
  const char* says;
};

const BrokerRefusal refusal_cases[] = {
    {"wrong password", true, false, FeedCredentials{"court", "wrong"}, false, false, true,
     "the broker refused: not authorised; trying again in"},
    {"no account", true, false, std::nullopt, false, false, true, "not authorised"},
    {"no broker on the port", false, false, std::nullopt, false, false, false,
     "Connection refused; trying again in"},
    {"a certificate the system does not trust", false, true, std::nullopt, true, false, true,
     "TLS failed"},
};

TEST(BrokerLink, RefusalsAreToldAndTheLinkKeepsTrying) {
  for (const BrokerRefusal& c : refusal_cases) {
    test::BrokerSettings broker_settings;
    broker_settings.password = c.broker_password;
    broker_settings.tls = c.broker_tls;
    Broker broker(broker_settings);
    // The constructor has already chosen a port, so the case without a broker still has one to
    // dial.
    if (c.broker_runs) {
      ASSERT_TRUE(broker.start()) << c.what << broker.log();
    }
    LinkSettings settings = settings_for(broker.port());
    settings.credentials = c.credentials;
    settings.address.tls = c.tls;
    if (c.right_ca) settings.ca_file = broker.ca_file().string();
    Problems problems;
    MqttLink link(std::move(settings), problems.sink());
    EXPECT_TRUE(problems.wait_for(c.says, 5s)) << c.what << ": " << problems.all();
    EXPECT_TRUE(problems.wait_for("events wait", 1s)) << c.what;
    EXPECT_FALSE(link.connected()) << c.what;
    const LinkReport report = link.finish(1s);
    // A refused attempt must not be counted as a connection.
    EXPECT_EQ(report.connections, 0u) << c.what;
  }
}

TEST(BrokerLink, TlsWithTheBrokersCaAndTheRightAccount) {
  // In the order of the struct: a password file, a TLS listener, no WebSocket listener and no
  // folder to serve.
  Broker broker({true, true, false, {}});
  ASSERT_TRUE(broker.start()) << broker.log();
  LinkSettings settings = settings_for(broker.port());
  settings.address.tls = true;
  settings.ca_file = broker.ca_file().string();
  settings.credentials = FeedCredentials{"court", "secret"};
  Problems problems;
  Court court(std::move(settings), problems);
  ASSERT_TRUE(wait_until([&] { return court.link.connected(); }, 5s))
      << problems.all() << broker.log();
  // Points already on the board in the first snapshot make no event of their own, so only the
  // start is delivered.
  court.watcher.observe(court.snapshots.next({{"period", 1}, {"home_score", 3}}));
  EXPECT_EQ(court.link.finish(3s).delivered, 1u);
}

TEST(BrokerLink, ABrokerGoneForTenSecondsMidMatch) {
  Broker broker;
  ASSERT_TRUE(broker.start()) << broker.log();
  LinkSettings settings = settings_for(broker.port());
  settings.queue_capacity = 10;  // smaller than the events of the outage, so that some drop
  Problems problems;
  Court court(std::move(settings), problems);
  ASSERT_TRUE(wait_until([&] { return court.link.connected(); }, 5s)) << problems.all();
  auto subscriber = std::make_unique<Subscriber>(broker.port(), "venue/court1/events");
  ASSERT_TRUE(wait_until([&] { return subscriber->connected(); }, 5s));
  std::vector<std::string> received;
  // Called before each subscriber is given up and once at the end, since the messages die with
  // their subscriber.
  const auto keep_received = [&] {
    for (const Received& message : subscriber->messages()) received.push_back(message.payload);
  };

  court.watcher.observe(court.snapshots.next({{"period", 1}, {"running", 1}}));
  int home = 0;
  // With the start from the line above, five single points make six events. The running clock is
  // already in the first snapshot and adds none.
  for (int i = 0; i < 5; ++i) court.watcher.observe(court.snapshots.next({{"home_score", ++home}}));
  // Events 1 to 6 must be acknowledged before the kill, because the loop at the end counts on the
  // gap beginning at 7.
  ASSERT_TRUE(wait_until([&] { return court.link.report().delivered == 6; }, 5s));

  broker.kill();
  keep_received();
  subscriber.reset();
  // Posting starts only once the link knows it is down, so that the events of the outage go to its
  // queue.
  ASSERT_TRUE(problems.wait_for("feed down", 5s)) << problems.all();
  const auto outage_end = std::chrono::steady_clock::now() + 10s;
  // A point about every 400 ms for 10 s makes some 25 events for a queue of 10.
  while (std::chrono::steady_clock::now() < outage_end) {
    court.watcher.observe(court.snapshots.next({{"home_score", ++home}}));
    std::this_thread::sleep_for(400ms);
  }
  ASSERT_TRUE(broker.start()) << broker.log();
  // The wider pattern also brings the state. The subscriber is set up before the wait for the
  // link, as queued events are not retained for latecomers.
  subscriber = std::make_unique<Subscriber>(broker.port(), "venue/court1/#");
  ASSERT_TRUE(wait_until([&] { return court.link.connected(); }, 15s)) << problems.all();

  // The state right after the reconnection is the match as it stands, retained anew.
  ASSERT_TRUE(subscriber->wait_for(
      [&](const Received& m) {
        // The topic is compared first, so only state documents are parsed here.
        return m.topic == "venue/court1/state" &&
               nlohmann::json::parse(m.payload)["fields"]["home_score"] == home;
      },
      5s));
  court.watcher.post(MatchEvent{"end", {}}.with("how", "quit"));
  const LinkReport report = court.link.finish(5s);
  const uint64_t posted = court.watcher.events_posted();
  // Proves that the queue did overflow, without which the accounting below would show little.
  EXPECT_GT(report.dropped, 0u);
  EXPECT_EQ(report.delivered + report.dropped, posted);
  EXPECT_EQ(report.undelivered, 0u);

  keep_received();
  std::set<uint64_t> seen;
  for (const std::string& payload : received) {
    // The second subscriber also received state and status documents, so parsing must not throw,
    // and whatever has no sequence number is passed over. The set counts an event once even if it
    // was delivered twice.
    const nlohmann::json event = nlohmann::json::parse(payload, nullptr, false);
    if (event.is_object() && event.contains("seq")) seen.insert(event["seq"].get<uint64_t>());
  }
  // The sequence numbers show it: every one arrived, or was one of the dropped, oldest first.
  EXPECT_EQ(seen.size() + report.dropped, posted);
  for (uint64_t seq = 1; seq <= posted; ++seq) {
    // With 25 events in the outage, numbers 7 to 31, the queue keeps 22 to 31 and drops 15, so
    // exactly 7 to 21 must be missing. The end is then number 32, and 6 + 10 + 1 = 17 events were
    // seen.
    const bool dropped = seq > 6 && seq <= 6 + report.dropped;
    EXPECT_EQ(seen.count(seq) == 0, dropped) << "seq " << seq;
  }
}

// A broker whose access rules deny the court's prefix: MQTT 5 answers each publish with "not
// authorised", which is told while the match runs (MQTT 3.1.1 has no reason codes, and
// Mosquitto acknowledges a denied QoS 1 publish there as if it were taken).
TEST(BrokerLink, APublishTheBrokerRefusesIsToldWhileTheMatchRuns) {
  test::BrokerSettings denying;
  denying.acl = "topic read venue/#\n";
  Broker broker(denying);
  ASSERT_TRUE(broker.start()) << broker.log();
  Problems problems;
  Court court(settings_for(broker.port()), problems);
  ASSERT_TRUE(wait_until([&] { return court.link.connected(); }, 5s)) << problems.all();
  court.watcher.observe(court.snapshots.next({{"period", 1}, {"home_score", 1}}));
  EXPECT_TRUE(problems.wait_for(
      "the broker refused event 1 on venue/court1/events: not authorised (0x87)", 5s))
      << problems.all();
  EXPECT_EQ(court.link.finish(2s).refused, 1u);
}

struct HostileCase {
  test::HostileKind kind;
  const char* says;  // on the notice line, within the time
  std::chrono::milliseconds within;
  std::chrono::milliseconds watched = {};  // how long the link goes on against it after that
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << test::hostile_kind_name(c.kind); }

class AgainstAHostileBroker : public testing::TestWithParam<HostileCase> {};

// What a broken or hostile broker does is told in words of its own, the link's memory stays
// bounded (a PUBLISH announced at 256 MB is cut at its header) and so does its processor time
// (a flood is read at the relay's rate).
TEST_P(AgainstAHostileBroker, IsToldInWordsAndCostsBoundedMemoryAndTime) {
  const HostileCase& c = GetParam();
  test::HostileBroker broker(c.kind);
  LinkSettings settings = settings_for(broker.port());
  settings.ack_timeout = 1s;
  settings.keepalive_seconds = 5;
  Problems problems;
  const pid_t self = getpid();
  const auto resident_before = static_cast<long>(bench::peak_resident_kib(self));
  const std::vector<bench::ThreadUse> threads_before = bench::thread_uses(self);
  const auto started = std::chrono::steady_clock::now();
  Court court(std::move(settings), problems);
  court.watcher.observe(court.snapshots.next({{"period", 1}, {"home_score", 1}}));
  EXPECT_TRUE(problems.wait_for(c.says, c.within)) << problems.all();
  std::this_thread::sleep_for(c.watched);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double cpu =
      bench::cpu_seconds_between(threads_before, bench::thread_uses(self), "sb-link");
  const long grown_kib = static_cast<long>(bench::peak_resident_kib(self)) - resident_before;
  std::cout << test::hostile_kind_name(c.kind) << ": " << took << " s, link thread " << cpu
            << " s of processor, peak resident memory +" << grown_kib / 1024 << " MiB\n";
  EXPECT_EQ(problems.all().find("Unknown error"), std::string::npos) << problems.all();
  EXPECT_LT(grown_kib, 32 * 1024);
  EXPECT_LT(cpu, 0.5 * took + 0.2);
  court.link.finish(1s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgainstAHostileBroker,
    testing::Values(
        HostileCase{test::HostileKind::mqtt311_only,
                    "the broker speaks only MQTT 3.1.1, which cannot tell a message it refuses",
                    5s},
        HostileCase{test::HostileKind::acknowledges_nothing,
                    "messages for 1.0 s (the oldest: event 1)", 5s},
        HostileCase{test::HostileKind::frozen, "the broker stopped answering", 12s},
        HostileCase{test::HostileKind::huge_publish,
                    "bytes or more, more than the 64 KiB a court takes", 5s},
        HostileCase{test::HostileKind::pingresp_flood,
                    "the broker sends more packets than a court needs", 5s, 3s}),
    [](const testing::TestParamInfo<HostileCase>& param_info) {
      switch (param_info.param.kind) {
        case test::HostileKind::mqtt311_only: return std::string("mqtt311_only");
        case test::HostileKind::acknowledges_nothing: return std::string("acknowledges_nothing");
        case test::HostileKind::frozen: return std::string("frozen");
        case test::HostileKind::huge_publish: return std::string("huge_publish");
        case test::HostileKind::pingresp_flood: return std::string("pingresp_flood");
        case test::HostileKind::closes_at_once: break;
      }
      return std::string("closes_at_once");
    });

// A broker that takes the connection and closes it at once is tried less and less often, as
// one that is away: not every first delay for ever.
TEST(BrokerLink, AConnectionThatClosesAtOnceBacksOff) {
  test::HostileBroker broker(test::HostileKind::closes_at_once);
  Problems problems;
  MqttLink link(settings_for(broker.port()), problems.sink());
  std::this_thread::sleep_for(4s);
  link.finish(1s);
  // 0.2 s, 0.4, 0.8, then 1 s each (the test's delays): six attempts or so in four seconds,
  // where a delay never lengthened would make twenty.
  const std::size_t attempts = broker.connections().size();
  std::cout << "a broker that closes at once: " << attempts << " attempts in 4 s\n";
  EXPECT_LE(attempts, 7u);
  EXPECT_TRUE(problems.wait_for("feed down", 1s)) << problems.all();
}

// A FIFO at the CA file's name (the library would open it itself, and wait there for a writer
// for ever, the end with it): refused in words, and the link ends at once. A writer comes after
// three seconds, so that a link that waits still lets the test end.
TEST(BrokerLink, ACaFileThatIsAFifoIsRefusedAndTheLinkStillEnds) {
  char name[] = "/tmp/sb-ca-fifo-XXXXXX";
  const std::filesystem::path folder = mkdtemp(name);
  const std::string fifo = (folder / "ca.pem").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(3s);
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  });
  LinkSettings settings = settings_for(free_loopback_port());
  settings.address.tls = true;
  settings.ca_file = fifo;
  Problems problems;
  const auto started = std::chrono::steady_clock::now();
  {
    MqttLink link(std::move(settings), problems.sink());
    EXPECT_TRUE(problems.wait_for("is a FIFO, not a regular file", 2s)) << problems.all();
    link.finish(1s);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
  writer.join();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sb::feed
