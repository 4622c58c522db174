// The terminal's title and bell, in tmux panes: the title names the program from its start (not
// the program that ran before), the terminal bell as the speaker tells a long beep from a short
// one, and the program says which speaker it sounds on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "program_runs.h"
#include "test_names.h"

namespace sb::tmux {
namespace {

const std::string countup_banner = " KVARDEL , PC V2.0";

bool console_drawn(const Screen& screen) {
  return columns(screen, 25, 1, static_cast<int>(countup_banner.size())) == countup_banner;
}

std::string title_once_it_is(const Session& session, const std::string& wanted) {
  std::string title;
  for (int tries = 0; tries < 50; ++tries) {
    title = session.pane_title();
    if (title == wanted) break;
    usleep(100 * 1000);
  }
  return title;
}

class TitleAtTheStart : public testing::TestWithParam<const char*> {};

// The shell leaves the pane's title as tmux set it (the host's name); the program's start must
// put its own name there, with nothing to tell, on both ways to the title.
TEST_P(TitleAtTheStart, NamesTheProgram) {
  Session session(80, 25, GetParam());
  const std::string before = session.pane_title();
  ASSERT_NE(before, "countup-console");
  ProgramRun run(session, "countup-console", {"--speaker none", false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for(console_drawn, screen)) << testing::PrintToString(screen);
  EXPECT_EQ(title_once_it_is(session, "countup-console"), "countup-console")
      << "before: " << before;
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TitleAtTheStart,
                         testing::Values("tmux-256color", "xterm-256color"), test::ByItsName());

// Waits until the pane has rung `expected` bells in all, then a while longer for any that would
// come too many; returns the count.
int bells_after(const Session& session, int expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (session.bells_rung() < expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  return session.bells_rung();
}

// With the terminal bell as the speaker a short beep rings once and a long one twice, so that a
// refused start (long, short) sounds apart from a start (short). countup-console refuses the
// start with the clock at its limit of 30:00.
TEST(TerminalBell, RingsALongBeepTwiceAndAShortOneOnce) {
  Session session(80, 45, "tmux-256color");
  ProgramRun run(session, "countup-console", {"--speaker bell", false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) { return console_drawn(s) && contains(s, "Keys:"); }, screen))
      << testing::PrintToString(screen);
  session.count_bells();
  session.press({"a"});  // the first key is only tested for "x"

  struct Step {
    std::vector<std::string> keys;
    int bells;  // rung by them
    const char* what;
  };
  const Step steps[] = {
      {{"i"}, 2, "the board to the time of day: a long beep"},
      {{"i"}, 2, "back to the match: a long beep"},
      {{"p"}, 1, "the minutes' dialog opens: a short beep"},
      {{"3"}, 1, "its first digit: a short beep"},
      {{"0"}, 2, "the value stored: a long beep"},
      {{"Space"}, 3, "the start refused at the limit: a long beep, then a short one"},
      {{"p", "0", "5"}, 4, "the minutes set to 5: short, short, long"},
      {{"Space"}, 1, "the clock started: a short beep"},
      {{"Space"}, 1, "stopped: a short beep"},
  };
  int total = 0;
  for (const Step& step : steps) {
    session.press(step.keys);
    total += step.bells;
    EXPECT_EQ(bells_after(session, total), total) << step.what;
  }
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

// At 80 x 25 the board's mode goes to the title; it rings no bell of its own, so "i" sounds as
// its long beep alone and not as a refused start.
TEST(TerminalBell, TheBoardsModeInTheTitleAddsNoBell) {
  Session session(80, 25, "tmux-256color");
  ProgramRun run(session, "countup-console", {"--speaker bell", false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for(console_drawn, screen)) << testing::PrintToString(screen);
  session.count_bells();
  session.press({"a", "i"});
  std::string title;
  for (int tries = 0; tries < 50 && title.find("time of day") == std::string::npos; ++tries) {
    usleep(100 * 1000);
    title = session.pane_title();
  }
  EXPECT_NE(title.find("countup-console: the board shows the time of day"), std::string::npos)
      << title;
  EXPECT_EQ(bells_after(session, 2), 2);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

struct SpeakerNote {
  const char* option;
  const char* note;
};

void PrintTo(const SpeakerNote& row, std::ostream* out) { *out << row.option; }

class SpeakerNamed : public testing::TestWithParam<SpeakerNote> {};

TEST_P(SpeakerNamed, BelowTheConsole) {
  Session session(80, 45, "tmux-256color");
  ProgramRun run(session, "countup-console", {GetParam().option, false, ""});
  Screen screen;
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) { return console_drawn(s) && contains(s, "Keys:"); }, screen))
      << testing::PrintToString(screen);
  EXPECT_TRUE(contains(screen, GetParam().note)) << testing::PrintToString(screen);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

INSTANTIATE_TEST_SUITE_P(
    Speakers, SpeakerNamed,
    testing::Values(
        SpeakerNote{"--speaker bell",
                    "sound: the terminal bell (a short beep rings once, a long one twice)"},
        SpeakerNote{"--speaker none", "sound: none (--speaker none): no beep is heard"}),
    [](const testing::TestParamInfo<SpeakerNote>& param) {
      return std::string(param.param.option).substr(10);
    });

}  // namespace
}  // namespace sb::tmux
