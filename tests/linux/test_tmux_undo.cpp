// --undo as an operator uses it, in a tmux pane with the virtual board drawn below the console:
// a wrong point, a wrong period change and a wrong time entry, each taken back with Ctrl-Z, leave
// the console and the board as they were before it; Ctrl-Z with nothing to take back changes
// nothing and says so on the notice line, which the next key clears. The match log has the undo.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "program_runs.h"

namespace sb::tmux {
namespace {

constexpr int pane_columns = 80;
constexpr int pane_rows = 36;  // the console, the board, and the notice lines below
constexpr int first_notice_row = 33;

// The console below its time line, and the board's drawing: what the operator and the audience
// see of the match.
std::vector<std::string> match_view(const Screen& screen) {
  return std::vector<std::string>(screen.begin() + 1, screen.begin() + first_notice_row - 1);
}

std::string notices(const Screen& screen) {
  std::string text;
  for (std::size_t row = first_notice_row - 1; row < screen.size(); ++row) text += screen[row];
  return text;
}

struct WrongCommand {
  const char* what;
  std::vector<std::string> before;  // keys that set the match up
  std::vector<std::string> wrong;   // the command taken back
  const char* notice;
  const char* logged;  // the undo event's "undone"
};

void PrintTo(const WrongCommand& row, std::ostream* out) { *out << row.what; }

class TakenBackInTmux : public testing::TestWithParam<WrongCommand> {};

TEST_P(TakenBackInTmux, LeavesTheConsoleAndTheBoardAsBefore) {
  const WrongCommand& c = GetParam();
  Session session(pane_columns, pane_rows);
  const std::string log = session.folder() + "/match.log";
  std::string arguments = "--speaker none --undo";
#if SB_HAS_LOG
  arguments += " --log " + log;
#endif
  ProgramRun run(session, "countup-console", {arguments, false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen))
      << testing::PrintToString(screen);
  session.press({"a"});
  session.press(c.before);
  // The match set up and stood still for a tick or two: the view to come back to.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<std::string> before = match_view(session.capture());
  session.press(c.wrong);
  ASSERT_TRUE(session.wait_for([&](const Screen& s) { return match_view(s) != before; }, screen))
      << "the wrong command shows";
  session.press({"C-z"});
  EXPECT_TRUE(session.wait_for(
      [&](const Screen& s) { return match_view(s) == before && contains(s, c.notice); }, screen))
      << testing::PrintToString(screen) << "\nbefore:\n"
      << testing::PrintToString(before);
  // The next key clears the notice.
  session.press({"b"});
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) { return notices(s).find("undo: took back") == std::string::npos; },
      screen))
      << testing::PrintToString(screen);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
#if SB_HAS_LOG
  const std::string logged = read_text(log);
  EXPECT_NE(logged.find("\"kind\":\"undo\",\"undone\":\"" + std::string(c.logged) + "\""),
            std::string::npos)
      << logged;
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, TakenBackInTmux,
    testing::Values(WrongCommand{"a wrong point",
                                 {"F1", "F5"},
                                 {"F2"},
                                 "undo: took back home points +2 (1 again)",
                                 "points"},
                    WrongCommand{"a wrong period change",
                                 {"F4", "F8", "F8", "F1"},
                                 {"f"},
                                 "undo: took back the period change (period 1 again)",
                                 "period"},
                    WrongCommand{"a wrong time entry",
                                 {"m", "2", "5"},
                                 {"p", "1", "7"},
                                 "undo: took back the time entry (clock 00:25 again)",
                                 "time"}),
    [](const testing::TestParamInfo<WrongCommand>& param_info) {
      std::string name = param_info.param.what;
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

TEST(UndoInTmux, WithNothingToTakeBackChangesNothingAndSaysSo) {
  Session session(pane_columns, pane_rows);
  ProgramRun run(session, "countdown-console", {"--speaker none --undo", false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen))
      << testing::PrintToString(screen);
  session.press({"a"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<std::string> before = match_view(session.capture());
  session.press({"C-z"});
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) { return contains(s, "undo: nothing to take back"); }, screen))
      << testing::PrintToString(screen);
  EXPECT_EQ(match_view(screen), before);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

}  // namespace
}  // namespace sb::tmux
