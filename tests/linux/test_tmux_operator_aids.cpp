// What the operator is told outside the 80 x 25 console, in tmux panes: the legend of every key
// of the program and the entry dialog that waits, with the digit typed so far, on the rows below
// the console, also through the host's tapped platform (--undo, --record); a note longer than the
// terminal wrapped whole; and at exactly 80 x 25, where no row is left, a failure in the terminal's
// title while the console stays as it is.

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "loopback_port.h"
#include "program_runs.h"
#include "programs/catalogue.h"
#include "terminal/key_legend.h"
#include "test_names.h"

namespace sb::tmux {
namespace {

const std::string countdown_banner = " KVARDEL , PC V1.2";
const std::string countup_banner = " KVARDEL , PC V2.0";

bool console_drawn(const Screen& screen, const std::string& banner) {
  return columns(screen, 25, 1, static_cast<int>(banner.size())) == banner;
}

int code_points(const std::string& line) {
  int count = 0;
  for (char byte : line) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The rows below the console, from row 26 on.
std::vector<std::string> rows_below(const Screen& screen) {
  return screen.size() > 25 ? std::vector<std::string>(screen.begin() + 25, screen.end())
                            : std::vector<std::string>{};
}

bool any_row_holds(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// The text that starts on `first` and goes on over the rows indented by two blanks after it,
// put back together with single blanks.
std::string wrapped_text(const std::vector<std::string>& rows, std::size_t first) {
  std::string text = rows[first];
  for (std::size_t row = first + 1; row < rows.size() && rows[row].rfind("  ", 0) == 0 &&
                                    rows[row].find_first_not_of(' ') != std::string::npos;
       ++row) {
    text.append(" ").append(rows[row], rows[row].find_first_not_of(' '));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The first key is only tested for "x"; then "t" opens countdown-console's attack clock dialog,
// which shows on the rows under the console what it waits for, and the digit once it has it; a
// digit out of range is dropped, and the rows are gone once the value is stored.
void expect_the_dialog_shown_below_the_console(Session& session) {
  Screen screen;
  session.press({"a", "t"});
  ASSERT_TRUE(session.wait_for(
      [&](const Screen& s) {
        return columns(s, 26, 1, 40) == "Entering the attack clock's seconds (00 " &&
               text_below_console(s).find("__ type the first digit, 0 to 3.") != std::string::npos;
      },
      screen))
      << testing::PrintToString(screen);
  EXPECT_TRUE(console_drawn(screen, countdown_banner)) << "the console stays where it is";
  session.press({"7", "2"});  // 7 is above 3: dropped
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) {
        return text_below_console(s).find("2_ type the second digit, 0 to 9.") != std::string::npos;
      },
      screen))
      << testing::PrintToString(screen);
  session.press({"5"});
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) {
        return columns(s, 16, 38, 7) == "   25  " && !contains(s, "Entering the");
      },
      screen))
      << "the value stored, the dialog's rows gone" << testing::PrintToString(screen);
}

TEST(OperatorAids, TheLegendListsEveryKeyAndTheDialogThatWaitsShowsTheDigitTyped) {
  Session session(80, 45);
  ProgramRun run(session, "countdown-console", {"--speaker none", false, ""});
  Screen screen;
  const std::vector<std::string> legend =
      key_legend_entries(find_program("countdown-console")->keys);
  ASSERT_TRUE(session.wait_for(
      [&](const Screen& s) { return console_drawn(s, countdown_banner) && contains(s, "Keys:"); },
      screen))
      << testing::PrintToString(screen);
  for (const std::string& entry : legend) {
    EXPECT_TRUE(any_row_holds(rows_below(screen), entry))
        << entry << testing::PrintToString(screen);
  }
  for (const std::string& row : screen) EXPECT_LE(code_points(row), 80) << row;

  expect_the_dialog_shown_below_the_console(session);

  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

// With --undo or --record the program runs on the host's tapped platform, in front of the Linux
// platform: the dialog's state must go through it to the host as it does without.
class DialogThroughTheTappedPlatform : public testing::TestWithParam<const char*> {};

TEST_P(DialogThroughTheTappedPlatform, ShowsBelowTheConsoleWhatTheDialogWaitsFor) {
  Session session(80, 45);
  std::string arguments = std::string("--speaker none ") + GetParam();
  if (arguments.ends_with("--record")) arguments += " " + session.folder() + "/dialog.record";
  ProgramRun run(session, "countdown-console", {arguments, false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for(
      [&](const Screen& s) { return console_drawn(s, countdown_banner) && contains(s, "Keys:"); },
      screen))
      << testing::PrintToString(screen);

  expect_the_dialog_shown_below_the_console(session);

  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

INSTANTIATE_TEST_SUITE_P(HostOptions, DialogThroughTheTappedPlatform,
                         testing::Values("--undo", "--record"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param).substr(2);
                         });

TEST(OperatorAids, ANoteLongerThanTheTerminalIsWrappedWhole) {
  if (!SB_HAS_WEB_VIEW) GTEST_SKIP() << "the web view's note: this build has no web view";
  Session session(80, 45);
  const std::string address = "127.0.0.1:" + std::to_string(free_loopback_port());
  ProgramRun run(session, "countup-console", {"--speaker none --web " + address, false, ""});
  const std::string note =
      "web view: http://" + address + "/ (read-only; ?transparent=1 for a transparent background)";
  ASSERT_GT(note.size(), 80u);
  Screen screen;
  ASSERT_TRUE(session.wait_for(
      [&](const Screen& s) { return console_drawn(s, countup_banner) && contains(s, "Keys:"); },
      screen))
      << testing::PrintToString(screen);
  const std::vector<std::string> rows = rows_below(screen);
  std::size_t first = rows.size();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].rfind("web view: http://", 0) == 0) first = row;
  }
  ASSERT_LT(first, rows.size()) << testing::PrintToString(screen);
  EXPECT_EQ(wrapped_text(rows, first), note) << testing::PrintToString(screen);
  EXPECT_LE(code_points(rows[first]), 80);

  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

// The terminal types of the two ways to the title: a status line (tsl) and xterm's sequence (XT).
class FailureAtTheConsolesSize : public testing::TestWithParam<const char*> {};

TEST_P(FailureAtTheConsolesSize, ReachesTheTitleAndTheConsoleStaysAsItIs) {
  Session session(80, 25, GetParam());
  RunOptions options{"--speaker none", true, "6F"};
  options.environment = "SB_FAKE_PARPORT_FAIL_AFTER=1940";
  ProgramRun run(session, "countup-console", options);
  const std::string notice = "countup-console: port ppdev:/dev/sb-fake-parport: ";
  Screen screen;
  ASSERT_TRUE(
      session.wait_for([](const Screen& s) { return console_drawn(s, countup_banner); }, screen))
      << testing::PrintToString(screen);
  std::string title;
  for (int tries = 0; tries < 50; ++tries) {
    title = session.pane_title();
    if (title.rfind(notice, 0) == 0) break;
    usleep(100 * 1000);
  }
  EXPECT_EQ(title.rfind(notice, 0), 0u) << title;
  EXPECT_NE(title.find("accesses failed (the last: No such device)"), std::string::npos) << title;

  screen = session.capture();
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(columns(screen, 1, 1, 8), " D\u00e1tum: ");
  EXPECT_EQ(columns(screen, 2, 1, 3), "\u2554\u2550\u2550");
  EXPECT_TRUE(console_drawn(screen, countup_banner)) << testing::PrintToString(screen);
  EXPECT_FALSE(contains(screen, "accesses failed")) << "no notice over the console";

  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
  EXPECT_EQ(session.pane_title().find("accesses failed"), std::string::npos)
      << "the title says nothing of the failure once the program has ended";
}

INSTANTIATE_TEST_SUITE_P(Terminals, FailureAtTheConsolesSize,
                         testing::Values("tmux-256color", "xterm-256color"), test::ByItsName());

}  // namespace
}  // namespace sb::tmux
