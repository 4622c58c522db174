// The feed's parts that need no broker: the address on the command line, the credentials file,
// the events read off two snapshots, the event line and the match log.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "countdown/countdown_state.h"
#include "countup/countup_edition.h"
#include "feed/credentials.h"
#include "feed/feed_address.h"
#include "log/event_detector.h"
#include "log/event_line.h"
#include "log/match_log.h"
#include "snapshot_builder.h"

namespace sb::feed {
namespace {

struct AddressCase {
  const char* text;
  bool tls;
  const char* host;
  uint16_t port;
  const char* prefix;
};

TEST(FeedAddress, ReadsBrokerPortAndPrefix) {
  const AddressCase cases[] = {
      {"mqtt://10.0.0.5/venue/court1", false, "10.0.0.5", 1883, "venue/court1"},
      {"mqtts://broker.hall/venue/court1", true, "broker.hall", 8883, "venue/court1"},
      {"mqtt://localhost:1999/court", false, "localhost", 1999, "court"},
      {"mqtt://[::1]:2000/a/b/c", false, "::1", 2000, "a/b/c"},
      {"mqtts://[fe80::1]/v/c", true, "fe80::1", 8883, "v/c"},
  };
  for (const AddressCase& c : cases) {
    std::string error;
    const auto address = parse_feed_address(c.text, error);
    ASSERT_TRUE(address) << c.text << ": " << error;
    EXPECT_EQ(address->tls, c.tls) << c.text;
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
    EXPECT_EQ(address->prefix, c.prefix) << c.text;
  }
  std::string error;
  EXPECT_EQ(feed_address_text(*parse_feed_address("mqtt://[::1]/v/c", error)),
            "mqtt://[::1]:1883/v/c");
}

TEST(FeedAddress, RefusesWhatCannotBeATopicOrABroker) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://host/venue", "mqtt://"},
      {"mqtt://host", "topic prefix"},
      {"mqtt://host/", "topic prefix"},
      {"mqtt:///venue", "broker host"},
      {"mqtt://host:0/venue", "port"},
      {"mqtt://host:99999/venue", "port"},
      {"mqtt://host:/venue", "port"},
      {"mqtt://host/venue/#", "wildcard"},
      {"mqtt://host/venue/+/x", "wildcard"},
      {"mqtt://host/venue//court", "empty level"},
      {"mqtt://host/venue/", "empty level"},
      {"mqtt://host/$SYS/x", "$"},
      {"mqtt://user:secret@host/venue", "--feed-credentials"},
      {"mqtt://[::1/venue", "bracket"},
      // Not UTF-8, which MQTT topics must be: the library would refuse every message.
      {"mqtt://host/venue/\xE9t\xE9", "not valid UTF-8"},
      {"mqtt://host/venue/\xC0\xAF", "not valid UTF-8"},          // an overlong "/"
      {"mqtt://host/venue/\xED\xA0\x80", "not valid UTF-8"},      // a surrogate
      {"mqtt://host/venue/\xF4\x90\x80\x80", "not valid UTF-8"},  // past U+10FFFF
      {"mqtt://host/venue/\xC2\x85", "control character"},        // U+0085
  };
  for (const auto& [text, says] : cases) {
    std::string error;
    EXPECT_FALSE(parse_feed_address(text, error)) << text;
    EXPECT_NE(error.find(says), std::string::npos) << text << ": " << error;
  }
}

class CredentialsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/sb-credentials-XXXXXX";
    folder_ = mkdtemp(name);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path write(const std::string& text, mode_t mode) {
    const std::filesystem::path file = folder_ / "court.credentials";
    std::ofstream(file) << text;
    chmod(file.c_str(), mode);
    return file;
  }
  std::filesystem::path folder_;
};

TEST_F(CredentialsFile, ReadsTheAccountOfAFileOnlyItsOwnerCanRead) {
  std::string error;
  const auto account =
      read_credentials(write("# court 1\nusername court1\npassword two words\r\n", 0600), error);
  ASSERT_TRUE(account) << error;
  EXPECT_EQ(account->username, "court1");
  EXPECT_EQ(account->password, "two words");
}

TEST_F(CredentialsFile, RefusesAFileOthersCanReachAndNeverShowsItsContents) {
  const std::pair<mode_t, const char*> modes[] = {{0644, "0644"}, {0640, "0640"}, {0602, "0602"}};
  for (const auto& [mode, shown] : modes) {
    std::string error;
    EXPECT_FALSE(read_credentials(write("username court1\npassword hunter2\n", mode), error));
    EXPECT_NE(error.find(std::string("mode ") + shown), std::string::npos) << error;
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(read_credentials(write("username court1\nhunter2\n", 0600), error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
  EXPECT_FALSE(read_credentials(write("password hunter2\n", 0600), error));
  EXPECT_NE(error.find("no \"username"), std::string::npos) << error;
  EXPECT_FALSE(read_credentials(folder_ / "missing", error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_FALSE(read_credentials(folder_, error));
  EXPECT_NE(error.find("is a directory, not a regular file"), std::string::npos) << error;
}

struct CredentialsCase {
  const char* what;
  std::string text;
  const char* says;
};

// What would be used silently otherwise: a user name cut at a NUL byte, the first of two
// passwords. Refused with the line, never with the secret.
TEST_F(CredentialsFile, RefusesANulByteAndARepeatedLineWithTheReason) {
  const CredentialsCase cases[] = {
      {"a NUL in the user name", std::string("username court1\0admin\npassword hunter2\n", 39),
       "line 1 holds a NUL byte"},
      {"a NUL in the password", std::string("username court1\npassword hunt\0er2\n", 35),
       "line 2 holds a NUL byte"},
      {"a second password", "username court1\npassword hunter2\npassword other\n",
       "line 3 gives \"password\" again (line 2 gave it)"},
      {"a second user name", "username court1\nusername court2\n",
       "line 2 gives \"username\" again (line 1 gave it)"},
  };
  for (const CredentialsCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(read_credentials(write(c.text, 0600), error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    EXPECT_EQ(error.find("admin"), std::string::npos) << error;
  }
}

// A FIFO at the name is refused at once: reading it would wait for a writer for ever.
TEST_F(CredentialsFile, RefusesAFifoWithoutWaiting) {
  const std::string fifo = (folder_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(read_credentials(fifo, error));
  EXPECT_NE(error.find("is a FIFO, not a regular file"), std::string::npos) << error;
}

// The events between two snapshots, as "kind:value,value" texts.
std::vector<std::string> events_between(const EventDetector& detector, const TickSnapshot& before,
                                        const TickSnapshot& after) {
  std::vector<std::string> texts;
  for (const MatchEvent& event : detector.compare(before, after)) {
    std::string text = event.kind;
    for (const EventValue& value : event.values) {
      text += (text.size() == event.kind.size() ? ":" : ",");
      if (const auto* number = std::get_if<int64_t>(&value.value)) {
        text += std::to_string(*number);
      } else {
        text += std::get<std::string>(value.value);
      }
    }
    texts.push_back(text);
  }
  return texts;
}

using Changes = std::initializer_list<std::pair<const char*, int32_t>>;

struct EventCase {
  const char* what;
  Changes start;
  Changes change;
  uint64_t ticks;
  std::vector<std::string> events;
};

void check_cases(std::span<const RecordField> fields, const std::vector<EventCase>& cases) {
  const EventDetector detector(match_fields_of(fields));
  for (const EventCase& c : cases) {
    test::SnapshotBuilder builder(fields);
    const TickSnapshot before = builder.next(c.start);
    const TickSnapshot after = builder.next(c.change, c.ticks);
    EXPECT_EQ(events_between(detector, before, after), c.events) << c.what;
  }
}

TEST(EventDetector, CountUpEvents) {
  const Changes half = {
      {"period", 1}, {"limit_minutes", 30}, {"minutes", 12}, {"seconds", 30}, {"hundredths", 40}};
  check_cases(
      countup_record_fields(countup_horn_console_edition),
      {
          {"nothing", half, {}, 1, {}},
          {"a point", half, {{"home_score", 1}}, 1, {"points:home,1"}},
          {"99 to 0 is one point",
           {{"guest_score", 99}},
           {{"guest_score", 0}},
           1,
           {"points:guest,1"}},
          {"a correction", {{"home_score", 0}}, {{"home_score", 99}}, 1, {"points:home,-1"}},
          {"two points merged",
           half,
           {{"home_score", 2}, {"guest_score", 1}},
           3,
           {"points:home,2", "points:guest,1"}},
          {"a foul, 6 to 0", {{"guest_fouls", 6}}, {{"guest_fouls", 0}}, 1, {"foul:guest,1,0"}},
          {"the clock started and running",
           half,
           {{"running", 1}, {"seconds", 31}, {"hundredths", 5}},
           1,
           {"clock_start"}},
          {"the clock stopped", {{"running", 1}}, {{"running", 0}}, 1, {"clock_stop"}},
          {"minutes entered while stopped", half, {{"minutes", 5}}, 1, {"time:game,5,30"}},
          {"seconds entered while running",
           {{"running", 1}, {"seconds", 30}},
           {{"seconds", 10}},
           1,
           {"time:game,0,10"}},
          {"a jump ahead beyond the ticks between",
           {{"running", 1}, {"seconds", 10}},
           {{"seconds", 40}},
           5,
           {"time:game,0,40"}},
          {"the clock running on over missed snapshots",
           {{"running", 1}, {"seconds", 10}},
           {{"seconds", 14}},
           80,
           {}},
          {"the next half resets the clock and the fouls: one event",
           {{"period", 1}, {"minutes", 30}, {"home_fouls", 3}},
           {{"period", 2}, {"minutes", 0}, {"home_fouls", 0}},
           1,
           {"period:1"}},
          {"the horn set", {}, {{"horn_ticks", 40}}, 1, {"horn:horn"}},
          {"the horn counting down", {{"horn_ticks", 40}}, {{"horn_ticks", 37}}, 3, {}},
          {"the horn set again while sounding",
           {{"horn_ticks", 30}},
           {{"horn_ticks", 40}},
           1,
           {"horn:horn"}},
          {"the limit: the clock stops and the horn sounds",
           {{"running", 1}, {"minutes", 19}, {"seconds", 59}, {"limit_minutes", 20}},
           {{"running", 0}, {"minutes", 20}, {"seconds", 0}, {"horn_ticks", 40}},
           1,
           {"clock_stop", "horn:horn"}},
          {"the wall clock alone", {}, {{"wall_time.second", 5}, {"prev_hundredths", 40}}, 1, {}},
      });
}

TEST(EventDetector, CountdownEvents) {
  check_cases(
      countdown_record_fields(),
      {
          {"two points", {{"home_score", 10}}, {{"home_score", 12}}, 1, {"points:home,2"}},
          {"199 to 0 is one point",
           {{"home_score", 199}},
           {{"home_score", 0}},
           1,
           {"points:home,1"}},
          {"the clock running down",
           {{"running", 1}, {"minutes", 10}, {"seconds", 0}, {"hundredths", 3}},
           {{"minutes", 9}, {"seconds", 59}, {"hundredths", 98}},
           1,
           {}},
          {"the clock moving up while running is an entry",
           {{"running", 1}, {"minutes", 10}, {"seconds", 0}},
           {{"minutes", 10}, {"seconds", 30}},
           1,
           {"time:game,10,30"}},
          {"the attack clock entered",
           {{"attack_seconds", 30}},
           {{"attack_seconds", 24}},
           1,
           {"time:attack,24"}},
          {"the attack clock running down",
           {{"attack_running", 1}, {"attack_seconds", 24}, {"attack_hundredths", 2}},
           {{"attack_seconds", 23}, {"attack_hundredths", 97}},
           1,
           {}},
          {"the end of the period: the horn",
           {{"running", 1}, {"minutes", 0}, {"seconds", 0}, {"hundredths", 12}},
           {{"running", 0}, {"hundredths", 0}, {"end_signal_ticks", 19}},
           1,
           {"clock_stop", "horn:horn"}},
          {"the attack expiry signal", {}, {{"attack_signal_ticks", 19}}, 1, {"horn:attack"}},
          {"the extra period keeps the fouls",
           {{"period", 2}, {"home_fouls", 4}},
           {{"period", 3}, {"minutes", 5}},
           1,
           {"period:2"}},
      });
}

TEST(EventLine, CarriesTheMatchAsItStandsAfterTheEvent) {
  test::SnapshotBuilder builder(countup_record_fields(countup_console_edition));
  const TickSnapshot match = builder.next(
      {{"period", 2}, {"minutes", 3}, {"seconds", 7}, {"home_score", 14}, {"guest_score", 9}}, 812);
  const auto wall = std::chrono::system_clock::time_point(std::chrono::milliseconds(1797768723123));
  const std::string line =
      event_line(MatchEvent{"points", {}}.with("team", "home").with("change", 2), {7, wall},
                 match_fields_of(countup_record_fields(countup_console_edition)), match);
  EXPECT_EQ(line,
            "{\"seq\":7,\"kind\":\"points\",\"team\":\"home\",\"change\":2,\"tick\":812,"
            "\"wall\":\"2026-12-20T12:12:03.123Z\",\"period\":2,\"clock\":\"03:07\",\"played\":187,"
            "\"home\":14,\"guest\":9}");
  EXPECT_FALSE(nlohmann::json::parse(line).is_discarded());
}

TEST(MatchLog, AppendsEveryEventAsALineAndClosesALineCutShort) {
  char name[] = "/tmp/sb-match-log-XXXXXX";
  const std::filesystem::path folder = mkdtemp(name);
  const std::string file = (folder / "court.log").string();
  std::ofstream(file) << "{\"seq\":1,\"kind\":\"start\"}\n{\"seq\":2,\"ki";  // a crash mid-line
  std::string error;
  auto log = MatchLog::open(
      file, [](const std::string&) {}, error);
  ASSERT_TRUE(log) << error;
  for (uint64_t seq = 1; seq <= 50; ++seq)
    log->accept({seq, "{\"seq\":" + std::to_string(seq) + "}"});
  const LogReport report = log->finish(std::chrono::seconds(10));
  EXPECT_EQ(report.written, 50u);
  EXPECT_EQ(report.unwritten, 0u);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[1], "{\"seq\":2,\"ki");
  for (uint64_t seq = 1; seq <= 50; ++seq)
    EXPECT_EQ(lines[seq + 1], "{\"seq\":" + std::to_string(seq) + "}");
  EXPECT_FALSE(
      MatchLog::open((folder / "no" / "such.log").string(), [](const std::string&) {}, error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  std::filesystem::remove_all(folder);
}

// A write that fails (the file at the size limit of the process) is told with the number of
// events waiting, in words that agree with it.
TEST(MatchLog, AFailingWriteTellsHowManyEventsWait) {
  char name[] = "/tmp/sb-match-log-XXXXXX";
  const std::filesystem::path folder = mkdtemp(name);
  const std::string file = (folder / "court.log").string();
  std::ofstream(file) << "{\"seq\":0}\n";
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit at_size = before;
  at_size.rlim_cur = std::filesystem::file_size(file);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &at_size), 0);

  std::string error;
  std::mutex mutex;
  std::condition_variable told;
  std::string problem;
  auto log = MatchLog::open(
      file,
      [&](const std::string& text) {
        const std::lock_guard<std::mutex> guard(mutex);
        if (!text.empty()) problem = text;
        told.notify_all();
      },
      error);
  ASSERT_TRUE(log) << error;
  log->accept({1, "{\"seq\":1}"});
  {
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(told.wait_for(lock, std::chrono::seconds(5), [&] { return !problem.empty(); }));
    EXPECT_NE(problem.find("File too large; 1 event waits, tried again every second"),
              std::string::npos)
        << problem;
  }
  EXPECT_EQ(log->finish(std::chrono::milliseconds(10)).unwritten, 1u);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  std::filesystem::remove_all(folder);
}

// Opens the log on another thread: a blocked open shows as a timeout, and is then let go by
// opening the other end of the FIFO, so that the test ends either way.
struct TimedOpen {
  bool in_time = false;
  bool opened = false;
  std::string error;
};
TimedOpen open_within_a_second(const std::string& file) {
  auto result = std::make_shared<std::promise<TimedOpen>>();
  std::future<TimedOpen> done = result->get_future();
  std::thread([file, result] {
    TimedOpen open;
    open.opened = MatchLog::open(
                      file, [](const std::string&) {}, open.error) != nullptr;
    result->set_value(open);
  }).detach();
  if (done.wait_for(std::chrono::seconds(1)) == std::future_status::ready) {
    TimedOpen open = done.get();
    open.in_time = true;
    return open;
  }
  const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  done.wait();
  ::close(reader);
  return {};
}

struct PathCase {
  const char* what;
  void (*make)(const std::string& file);
  const char* reason;
};

// --log on what is not a regular file: refused at once (a FIFO would block the start before
// any signal can end it), and never written through a symbolic link.
TEST(MatchLog, OpensOnlyARegularFileAndNeitherBlocksNorFollowsALink) {
  const PathCase cases[] = {
      {"a FIFO", [](const std::string& file) { ::mkfifo(file.c_str(), 0600); },
       "is a FIFO, not a regular file"},
      {"a link to another file",
       [](const std::string& file) {
         std::ofstream(file + ".target") << "not a log\n";
         std::filesystem::create_symlink(file + ".target", file);
       },
       "is a symbolic link, not a regular file"},
      {"a directory", [](const std::string& file) { std::filesystem::create_directory(file); },
       "is a directory, not a regular file"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    char name[] = "/tmp/sb-match-log-XXXXXX";
    const std::filesystem::path folder = mkdtemp(name);
    const std::string file = (folder / "court.log").string();
    c.make(file);
    const TimedOpen open = open_within_a_second(file);
    EXPECT_TRUE(open.in_time);
    EXPECT_FALSE(open.opened);
    EXPECT_NE(open.error.find(c.reason), std::string::npos) << open.error;
    if (std::filesystem::exists(file + ".target")) {
      std::ifstream target(file + ".target");
      std::string text;
      std::getline(target, text);
      EXPECT_EQ(text, "not a log");
    }
    std::filesystem::remove_all(folder);
  }
}

// The full-disk stand-in (tests/linux/full_disk.cpp), when this test runs with it loaded.
bool full_disk_loaded() { return dlsym(RTLD_DEFAULT, "sb_full_disk_room_left") != nullptr; }

// A disk that fills in the middle of a line: the line is cut. Once the disk has room again,
// the cut is closed with a line end before the line is written again whole, so that the report
// reads every event and only the cut line is lost.
TEST(MatchLog, ALineCutByAFullDiskIsClosedBeforeTheLogWritesAgain) {
  if (!full_disk_loaded()) GTEST_SKIP() << "needs the full-disk stand-in (LD_PRELOAD)";
  char name[] = "/tmp/sb-match-log-XXXXXX";
  const std::filesystem::path folder = mkdtemp(name);
  const std::string file = (folder / "court.log").string();
  const std::string full = (folder / "full").string();
  setenv("SB_FULL_DISK_DIR", folder.c_str(), 1);
  setenv("SB_FULL_DISK_WHILE", full.c_str(), 1);
  setenv("SB_FULL_DISK_ROOM", "30", 1);
  std::string error;
  std::string problem;
  std::mutex problem_mutex;
  auto log = MatchLog::open(
      file,
      [&](const std::string& text) {
        const std::lock_guard<std::mutex> guard(problem_mutex);
        problem = text;
      },
      error);
  ASSERT_TRUE(log) << error;
  const auto line = [](uint64_t seq) {
    return "{\"seq\":" + std::to_string(seq) +
           ",\"kind\":\"points\",\"home\":" + std::to_string(seq) + "}";
  };
  log->accept({1, line(1)});
  for (int wait = 0; wait < 200 && std::filesystem::file_size(file) == 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ofstream(full).close();  // the disk is full from here: 30 bytes fit
  log->accept({2, line(2)});
  for (int wait = 0; wait < 400; ++wait) {
    {
      const std::lock_guard<std::mutex> guard(problem_mutex);
      if (!problem.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::filesystem::remove(full);  // room again
  log->accept({3, line(3)});
  const LogReport report = log->finish(std::chrono::seconds(5));
  unsetenv("SB_FULL_DISK_ROOM");
  EXPECT_EQ(report.written, 3u);
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string text; std::getline(in, text);) lines.push_back(text);
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], line(1));
  EXPECT_EQ(lines[1], line(2).substr(0, 30));
  EXPECT_EQ(lines[2], line(2));
  EXPECT_EQ(lines[3], line(3));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace sb::feed
