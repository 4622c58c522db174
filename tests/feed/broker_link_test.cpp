// The broker link against a real Mosquitto started by the test: a scripted match as a subscriber
// sees it (the events in order, the retained state and status, also for a subscriber that comes
// late), the refusals each with its message, and the broker killed for 10 s in the middle of a
// match: the state right after the reconnection, every event delivered or counted as dropped.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "broker_fixture.h"
#include "countup/countup_edition.h"
#include "log/match_watcher.h"
#include "feed/mqtt_link.h"
#include "snapshot_builder.h"

namespace sb::feed {
namespace {

using namespace std::chrono_literals;
using test::Broker;
using test::Received;
using test::Subscriber;

const std::span<const RecordField> fields = countup_record_fields(countup_console_edition);

// What the link says while it is down, as the operator's notice line would show it.
class Problems {
 public:
  MqttLink::ProblemSink sink() {
    return [this](const std::string& text) {
      const std::lock_guard<std::mutex> guard(mutex_);
      said_.push_back(text);
    };
  }
  bool wait_for(const std::string& part, std::chrono::milliseconds timeout) {
    const auto give_up = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < give_up) {
      {
        const std::lock_guard<std::mutex> guard(mutex_);
        for (const std::string& text : said_) {
          if (text.find(part) != std::string::npos) return true;
        }
      }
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
            {"countup-console", 12, fields}, {&link},
            [this](const std::string& document) { link.state(document); },
            [] { return std::chrono::system_clock::now(); }) {}
  MqttLink link;
  MatchWatcher watcher;
  test::SnapshotBuilder snapshots{fields};
};

bool wait_until(const std::function<bool()>& test, std::chrono::milliseconds timeout) {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < give_up) {
    if (test()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return test();
}

std::vector<nlohmann::json> events_of(const std::vector<Received>& messages) {
  std::vector<nlohmann::json> events;
  for (const Received& message : messages) {
    if (message.topic == "venue/court1/events")
      events.push_back(nlohmann::json::parse(message.payload));
  }
  return events;
}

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
  EXPECT_EQ((*last_on(late.messages(), "venue/court1/status"))["online"], false);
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
    EXPECT_EQ(report.connections, 0u) << c.what;
  }
}

TEST(BrokerLink, TlsWithTheBrokersCaAndTheRightAccount) {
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
  const auto keep_received = [&] {
    for (const Received& message : subscriber->messages()) received.push_back(message.payload);
  };

  court.watcher.observe(court.snapshots.next({{"period", 1}, {"running", 1}}));
  int home = 0;
  for (int i = 0; i < 5; ++i) court.watcher.observe(court.snapshots.next({{"home_score", ++home}}));
  ASSERT_TRUE(wait_until([&] { return court.link.report().delivered == 6; }, 5s));

  broker.kill();
  keep_received();
  subscriber.reset();
  ASSERT_TRUE(problems.wait_for("feed down", 5s)) << problems.all();
  const auto outage_end = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < outage_end) {
    court.watcher.observe(court.snapshots.next({{"home_score", ++home}}));
    std::this_thread::sleep_for(400ms);
  }
  ASSERT_TRUE(broker.start()) << broker.log();
  subscriber = std::make_unique<Subscriber>(broker.port(), "venue/court1/#");
  ASSERT_TRUE(wait_until([&] { return court.link.connected(); }, 15s)) << problems.all();

  // The state right after the reconnection is the match as it stands, retained anew.
  ASSERT_TRUE(subscriber->wait_for(
      [&](const Received& m) {
        return m.topic == "venue/court1/state" &&
               nlohmann::json::parse(m.payload)["fields"]["home_score"] == home;
      },
      5s));
  court.watcher.post(MatchEvent{"end", {}}.with("how", "quit"));
  const LinkReport report = court.link.finish(5s);
  const uint64_t posted = court.watcher.events_posted();
  EXPECT_GT(report.dropped, 0u);
  EXPECT_EQ(report.delivered + report.dropped, posted);
  EXPECT_EQ(report.undelivered, 0u);

  keep_received();
  std::set<uint64_t> seen;
  for (const std::string& payload : received) {
    const nlohmann::json event = nlohmann::json::parse(payload, nullptr, false);
    if (event.is_object() && event.contains("seq")) seen.insert(event["seq"].get<uint64_t>());
  }
  // The sequence numbers show it: every one arrived, or was one of the dropped, oldest first.
  EXPECT_EQ(seen.size() + report.dropped, posted);
  for (uint64_t seq = 1; seq <= posted; ++seq) {
    const bool dropped = seq > 6 && seq <= 6 + report.dropped;
    EXPECT_EQ(seen.count(seq) == 0, dropped) << "seq " << seq;
  }
}

}  // namespace
}  // namespace sb::feed
