// The operator's aids reach the operator in every mode, in tmux panes: a waiting entry dialog, a
// live notice (a failing port) and the board's mode (the time of day after "i") are shown below
// the console where the terminal has rows for them, and in the terminal's title at 80 x 25, with
// and without --undo, --record, --web and --feed; a failure told at the start (the web view's
// port in use, a match log that cannot be opened) reaches the title and the bell at 80 x 25 and
// the report after the end, while the console's 80 x 25 cells stay as they are.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if SB_HAS_FEED
#include "broker_fixture.h"
#endif
#include "loopback_port.h"
#include "program_runs.h"

namespace sb::tmux {
namespace {

const std::string countdown_banner = " KVARDEL , PC V1.2";
const std::string board_mode = "the board shows the time of day";
const std::string minutes_dialog = "Entering the minutes (00 to 30, key p)";
const std::string port_notice = "port ppdev:/dev/sb-fake-parport: ";

bool console_drawn(const Screen& screen) {
  return columns(screen, 25, 1, static_cast<int>(countdown_banner.size())) == countdown_banner;
}

// Where an aid is told: the rows below the console, or the title at 80 x 25.
class Told {
 public:
  Told(const Session& session, bool in_title) : session_(session), in_title_(in_title) {}

  // Waits until the text is told (or, with shown false, is no longer told).
  bool wait(const std::string& text, bool shown = true) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (holds(text) == shown) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string what() const {
    return in_title_ ? "title: " + session_.pane_title()
                     : testing::PrintToString(session_.capture());
  }

 private:
  bool holds(const std::string& text) const {
    if (in_title_) return session_.pane_title().find(text) != std::string::npos;
    return text_below_console(session_.capture()).find(text) != std::string::npos;
  }
  const Session& session_;
  bool in_title_;
};

struct Mode {
  const char* name;
  const char* options;  // FOLDER, WEB and BROKER are replaced
  int rows;
};

void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }

std::string options_for(const Mode& mode, const std::string& folder, uint16_t broker) {
  std::string options = mode.options;
  const auto replace = [&options](const std::string& word, const std::string& by) {
    for (std::size_t at; (at = options.find(word)) != std::string::npos;) {
      options.replace(at, word.size(), by);
    }
  };
  replace("FOLDER", folder);
  replace("WEB", "127.0.0.1:" + std::to_string(free_loopback_port()));
  replace("BROKER", std::to_string(broker));
  return options;
}

class AidsInEveryMode : public testing::TestWithParam<Mode> {};

TEST_P(AidsInEveryMode, TheDialogTheNoticeAndTheBoardsModeAreTold) {
  const Mode& mode = GetParam();
  const std::string wanted = mode.options;
  if (!SB_HAS_WEB_VIEW && wanted.find("--web") != std::string::npos) GTEST_SKIP() << "no web view";
  uint16_t broker_port = 0;
#if SB_HAS_FEED
  test::Broker broker;
  if (wanted.find("BROKER") != std::string::npos) {
    ASSERT_TRUE(broker.start()) << broker.log();
    broker_port = broker.port();
  }
#else
  if (wanted.find("--feed") != std::string::npos) GTEST_SKIP() << "no feed in this build";
#endif
  Session session(80, mode.rows, "tmux-256color");
  // The stand-in port fails every access after ten frames.
  RunOptions run_options{"--speaker none " + options_for(mode, session.folder(), broker_port), true,
                         "7F"};
  run_options.environment = "SB_FAKE_PARPORT_FAIL_AFTER=1940";
  ProgramRun run(session, "countdown-console", run_options);
  Screen screen;
  ASSERT_TRUE(session.wait_for(console_drawn, screen)) << testing::PrintToString(screen);
  const Told told(session, mode.rows == 25);
  session.press({"a"});  // the first key is only tested for "x"

  session.press({"p"});
  EXPECT_TRUE(told.wait(minutes_dialog)) << told.what();
  session.press({"1", "0"});
  EXPECT_TRUE(told.wait(minutes_dialog, false)) << "closed once stored: " << told.what();

  session.press({"i"});
  EXPECT_TRUE(told.wait(board_mode)) << told.what();
  session.press({"i"});
  EXPECT_TRUE(told.wait(board_mode, false)) << "back to the match: " << told.what();

  EXPECT_TRUE(told.wait(port_notice)) << told.what();
  screen = session.capture();
  EXPECT_TRUE(console_drawn(screen)) << testing::PrintToString(screen);
  if (mode.rows == 25) {
    EXPECT_EQ(columns(screen, 1, 1, 8), " D\u00e1tum: ") << "the console's rows as they are";
    EXPECT_FALSE(contains(screen, port_notice)) << "nothing over the console";
  }
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AidsInEveryMode,
    testing::Values(Mode{"plain_80x25", "", 25}, Mode{"plain_80x50", "", 50},
                    Mode{"undo_80x25", "--undo", 25}, Mode{"undo_80x50", "--undo", 50},
                    Mode{"record_80x25", "--record FOLDER/match.record", 25},
                    Mode{"record_80x50", "--record FOLDER/match.record", 50},
                    Mode{"web_80x25", "--web WEB", 25}, Mode{"web_80x50", "--web WEB", 50},
                    Mode{"feed_80x25", "--feed mqtt://127.0.0.1:BROKER/club/court1", 25},
                    Mode{"feed_80x50", "--feed mqtt://127.0.0.1:BROKER/club/court1", 50},
                    Mode{"all_80x25",
                         "--undo --record FOLDER/match.record --web WEB --feed "
                         "mqtt://127.0.0.1:BROKER/club/court1",
                         25}),
    [](const testing::TestParamInfo<Mode>& param) { return std::string(param.param.name); });

struct StartFailure {
  const char* name;
  const char* options;  // PORT: a loopback port held in use; FOLDER: the session's folder
  const char* told;
};

void PrintTo(const StartFailure& failure, std::ostream* out) { *out << failure.name; }

class StartFailureAtTheConsolesSize : public testing::TestWithParam<StartFailure> {};

// At 80 x 25 no row is left for the notes of the start: a failure among them must reach the
// title, ring the bell, and stay on the terminal after the end.
TEST_P(StartFailureAtTheConsolesSize, ReachesTheTitleTheBellAndTheReport) {
  const StartFailure& failure = GetParam();
  if (!SB_HAS_WEB_VIEW && std::string(failure.options).find("--web") != std::string::npos) {
    GTEST_SKIP() << "no web view";
  }
  if (!SB_HAS_LOG && std::string(failure.options).find("--log") != std::string::npos) {
    GTEST_SKIP() << "no match log";
  }
  LoopbackPort held;
  std::string options = failure.options;
  if (const std::size_t at = options.find("PORT"); at != std::string::npos) {
    options.replace(at, 4, std::to_string(held.port()));
  }
  Session session(80, 25, "tmux-256color");
  if (const std::size_t at = options.find("FOLDER"); at != std::string::npos) {
    options.replace(at, 6, session.folder());
  }
  session.count_bells();
  ProgramRun run(session, "countdown-console", {"--speaker none " + options, false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for(console_drawn, screen)) << testing::PrintToString(screen);
  const Told told(session, true);
  EXPECT_TRUE(told.wait(failure.told)) << told.what();
  EXPECT_GE(session.bells_rung(), 1) << "the bell for a notice without a row";
  EXPECT_FALSE(contains(session.capture(), failure.told)) << "nothing over the console";
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
  screen = session.capture_joined();
  EXPECT_TRUE(contains(screen, std::string("countdown-console: ") + failure.told))
      << "after the end: " << testing::PrintToString(screen);
}

INSTANTIATE_TEST_SUITE_P(Failures, StartFailureAtTheConsolesSize,
                         testing::Values(StartFailure{"web_port_in_use", "--web 127.0.0.1:PORT",
                                                      "web view: cannot listen on 127.0.0.1:"},
                                         StartFailure{"log_folder_missing",
                                                      "--log FOLDER/no/such/folder/match.log",
                                                      "match log: cannot create"}),
                         [](const testing::TestParamInfo<StartFailure>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace sb::tmux
