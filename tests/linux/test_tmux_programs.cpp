// Every program as an operator runs it, in a tmux pane of 80 x 32: the console drawn with its
// banner and boxes, keys acting on the panel and on the virtual board drawn below, "x" giving
// the shell prompt back with the terminal's modes as they were.

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "program_runs.h"
#include "test_names.h"

namespace sb::tmux {
namespace {

constexpr int pane_columns = 80;
constexpr int pane_rows = 32;  // the console and the board's drawing under it
const std::string board_label = "Virtual board:";

struct TmuxConsole {
  const char* name;
  const char* banner_version;
  const char* limit_label;  // at (38, 14)
};

void PrintTo(const TmuxConsole& program, std::ostream* out) { *out << program.name; }

class ConsoleRun : public testing::TestWithParam<TmuxConsole> {};

// The time of day as the board's clock reads it after the hour's tens: hour units, minute tens
// with the point, minute units, for now and for the minute before (the clock may just have turned).
std::vector<std::vector<std::string>> time_of_day_digits() {
  std::vector<std::vector<std::string>> candidates;
  const time_t now = std::time(nullptr);
  for (time_t at : {now, now - 60}) {
    std::tm parts{};
    gmtime_r(&at, &parts);  // the pane runs with TZ=UTC0
    candidates.push_back({std::to_string(parts.tm_hour % 10),
                          std::to_string(parts.tm_min / 10) + ".",
                          std::to_string(parts.tm_min % 10)});
  }
  return candidates;
}

TEST_P(ConsoleRun, DrawsTheConsoleTakesKeysAndGivesTheTerminalBack) {
  const TmuxConsole& p = GetParam();
  Session session(pane_columns, pane_rows);
  ProgramRun run(session, p.name);
  Screen screen;

  const std::string banner = std::string(" KVARDEL , PC V") + p.banner_version;
  ASSERT_TRUE(
      session.wait_for([&](const Screen& s) { return columns(s, 25, 1, 18) == banner; }, screen))
      << testing::PrintToString(screen);
  EXPECT_EQ(columns(screen, 1, 1, 8), " D\u00e1tum: ");
  EXPECT_EQ(columns(screen, 1, 62, 6), "Ido ->");
  EXPECT_EQ(columns(screen, 2, 1, 3), "\u2554\u2550\u2550");
  EXPECT_EQ(columns(screen, 4, 36, 3), "\u2554\u2550\u2550");
  EXPECT_EQ(columns(screen, 14, 38, 7), p.limit_label);
  EXPECT_EQ(columns(screen, 20, 30, 23), "F1      +1 pont      F5");
  // The board shows the match from the first tick on.
  EXPECT_TRUE(session.wait_for(
      [&](const Screen& s) {
        const std::vector<std::string> home = read_board_group(s, board_label, "HAZAI", 2);
        return home.size() == 2 && home[1] == "0";
      },
      screen))
      << testing::PrintToString(screen);

  // The first key is only tested for "x"; F1 then adds a point, on the panel and the board.
  // Ctrl-S before it is a plain key: with flow control on it would freeze the output.
  session.press({"a", "C-s", "F1"});
  EXPECT_TRUE(session.wait_for(
      [&](const Screen& s) {
        const std::vector<std::string> home = read_board_group(s, board_label, "HAZAI", 2);
        return columns(s, 12, 19, 3) == "  1" && home.size() == 2 && home[1] == "1";
      },
      screen))
      << testing::PrintToString(screen);

  // Space starts the clock: the indicator turns and the clock moves; space again stops it.
  const std::string clock_at_start = columns(screen, 5, 38, 7);
  session.press({"Space"});
  EXPECT_TRUE(session.wait_for(
      [&](const Screen& s) {
        return columns(s, 5, 19, 3) == "\u2588\u2588\u2588" && columns(s, 5, 58, 3) == "---" &&
               columns(s, 5, 38, 7) != clock_at_start;
      },
      screen))
      << testing::PrintToString(screen);
  session.press({"Space"});
  EXPECT_TRUE(session.wait_for(
      [&](const Screen& s) {
        return columns(s, 5, 19, 3) == "---" && columns(s, 5, 58, 3) == "\u2588\u2588\u2588";
      },
      screen));

  // "p", "2", "9": the minutes dialog sets 29.
  session.press({"p", "2", "9"});
  EXPECT_TRUE(
      session.wait_for([&](const Screen& s) { return columns(s, 5, 38, 2) == "29"; }, screen))
      << testing::PrintToString(screen);

  // "i" with the clock stopped: the board shows the time of day.
  session.press({"i"});
  const auto candidates = time_of_day_digits();
  EXPECT_TRUE(session.wait_for(
      [&](const Screen& s) {
        const std::vector<std::string> clock = read_board_group(s, board_label, "ORA", 4);
        if (clock.size() != 4) return false;
        const std::vector<std::string> shown(clock.begin() + 1, clock.end());
        return shown == candidates[0] || shown == candidates[1];
      },
      screen))
      << testing::PrintToString(screen);

  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
  EXPECT_TRUE(run.modes_restored());
  EXPECT_FALSE(contains(screen, "KVARDEL"));
  EXPECT_TRUE(session.wait_for([](const Screen& s) { return last_line(s) == "$"; }, screen))
      << testing::PrintToString(screen);
}

INSTANTIATE_TEST_SUITE_P(Programs, ConsoleRun,
                         testing::Values(TmuxConsole{"countdown-console", "1.2", "Tamadas"},
                                         TmuxConsole{"countup-console", "2.0", " Hatar "},
                                         TmuxConsole{"countup-horn-console", "2.2", " Hatar "},
                                         TmuxConsole{"countup-11-console", "2.2", " Hatar "}),
                         [](const testing::TestParamInfo<TmuxConsole>& param) {
                           return test::test_name(param.param.name);
                         });

// lamp-test owns no screen: it says on the terminal that it runs and that "x" ends it, and draws
// nothing else, before or after keys other than "x".
TEST(LampTestRun, SaysThatItRunsAndHowItEndsAndDrawsNothingElse) {
  Session session(pane_columns, pane_rows);
  ProgramRun run(session, "lamp-test", {"--speaker none", false, ""});
  ASSERT_GT(run.pid(), 0);
  Screen screen;
  const std::string running = "lamp-test is running on the virtual board (--show-board draws it).";
  const std::string ending =
      "It lights every segment of an 11-position board until \"x\": press x to end it.";
  ASSERT_TRUE(session.wait_for([&](const Screen& s) { return contains(s, ending); }, screen))
      << testing::PrintToString(screen);
  session.press({"a", "Space", "F1", "Enter"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  screen = session.capture();
  EXPECT_FALSE(contains(screen, "EXIT="));
  EXPECT_FALSE(contains(screen, board_label));
  EXPECT_TRUE(contains(screen, running)) << testing::PrintToString(screen);
  std::size_t written_rows = 0;
  for (const std::string& line : screen) written_rows += line.empty() ? 0 : 1;
  EXPECT_LE(written_rows, 4u) << testing::PrintToString(screen);  // the command line and the note
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
  EXPECT_TRUE(run.modes_restored());
}

TEST(LampTestRun, ShowBoardDrawsTheLampFrame) {
  Session session(pane_columns, pane_rows);
  ProgramRun run(session, "lamp-test", {"--show-board --speaker none", false, ""});
  Screen screen;
  // Glyph 8 on all eleven positions, every group of the 11-position face; the points stay dark.
  struct ShownGroup {
    const char* label;
    std::size_t count;
    std::size_t occurrence;
  };
  constexpr ShownGroup groups[] = {{"HAZAI", 2, 0}, {"ORA", 4, 0},    {"VENDEG", 2, 0},
                                   {"FAULT", 1, 0}, {"FELIDO", 1, 0}, {"FAULT", 1, 1}};
  EXPECT_TRUE(session.wait_for(
      [&](const Screen& s) {
        for (const ShownGroup& group : groups) {
          const std::vector<std::string> all_lit(group.count, "8");
          if (read_board_group(s, board_label, group.label, group.count, group.occurrence) !=
              all_lit) {
            return false;
          }
        }
        return true;
      },
      screen))
      << testing::PrintToString(screen);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
  EXPECT_TRUE(run.modes_restored());
}

TEST(SmallTerminal, ShowsTheSizeItNeedsAndRedrawsWhenResized) {
  Session session(70, 20);
  ProgramRun run(session, "countup-console", {"--speaker none", true, "6F"});
  Screen screen;
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) { return contains(s, "70 x 20") && contains(s, "80 x 25"); }, screen))
      << testing::PrintToString(screen);
  // The board keeps getting its frames meanwhile: 194 port writes a tick.
  const std::size_t writes_before = run.port_log().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_GE(run.port_log().size(), writes_before + 4 * 194);
  session.resize(80, 25);
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) { return columns(s, 25, 1, 18) == " KVARDEL , PC V2.0"; }, screen))
      << testing::PrintToString(screen);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0);
  EXPECT_TRUE(run.modes_restored());
}

TEST(PlainLocale, DrawsTheBoxesAndTheDateLabelInAscii) {
  Session session(pane_columns, pane_rows);
  ProgramRun run(session, "countup-console", {"--speaker none", false, "", "C"});
  Screen screen;
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) {
        return columns(s, 2, 1, 4) == "+---" && columns(s, 3, 1, 1) == "|" &&
               columns(s, 5, 58, 3) == "###" && columns(s, 1, 1, 8) == " Datum: ";
      },
      screen))
      << testing::PrintToString(screen);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0);
  EXPECT_TRUE(run.modes_restored());
}

struct ColourTerminal {
  const char* term;
  CellLook white_text;   // colour 15: the boxes, labels and values
  CellLook banner;       // black on light grey
  CellLook time_label;   // colour 1, blue
  CellLook stop_blocks;  // colour 4, red
};

void PrintTo(const ColourTerminal& terminal, std::ostream* out) { *out << terminal.term; }

class Colours : public testing::TestWithParam<ColourTerminal> {};

TEST_P(Colours, TheSixteenColoursShowAsTheTerminalCan) {
  const ColourTerminal& t = GetParam();
  Session session(pane_columns, pane_rows, t.term);
  ProgramRun run(session, "countup-console", {"--speaker none", false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) { return columns(s, 5, 58, 3) == "\u2588\u2588\u2588"; }, screen));
  const Screen styled = session.capture_styled();
  ASSERT_GE(styled.size(), 25u);
  const std::vector<std::vector<CellLook>> all_looks = cell_looks(styled);
  const auto look = [&](int row, int column) {
    const std::vector<CellLook>& looks = all_looks[static_cast<std::size_t>(row - 1)];
    return column - 1 < static_cast<int>(looks.size()) ? looks[static_cast<std::size_t>(column - 1)]
                                                       : CellLook{};
  };
  EXPECT_EQ(look(3, 40), t.white_text);   // "ORA"
  EXPECT_EQ(look(25, 3), t.banner);       // "KVARDEL"
  EXPECT_EQ(look(1, 62), t.time_label);   // "Ido ->"
  EXPECT_EQ(look(5, 58), t.stop_blocks);  // the clock is stopped

  // The cells that change later are written without curses; they must look the same.
  session.press({"a", "Space"});
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) {
        return columns(s, 5, 19, 3) == "\u2588\u2588\u2588" && columns(s, 5, 58, 3) == "---";
      },
      screen))
      << testing::PrintToString(screen);
  const std::vector<std::vector<CellLook>> running_looks = cell_looks(session.capture_styled());
  const CellLook green{false, 2, 0};
  EXPECT_EQ(running_looks[4][18], green);         // the Start box's blocks
  EXPECT_EQ(running_looks[4][57], t.white_text);  // the Stop box's "---"
  EXPECT_EQ(running_looks[2][39], t.white_text);  // "ORA", as it was
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Colours,
    testing::Values(
        // Eight colours: the bright white is bold white.
        ColourTerminal{"screen", {true, 7, 0}, {false, 0, 7}, {false, 4, 0}, {false, 1, 0}},
        // Sixteen and more: the bright white is a colour of its own.
        ColourTerminal{
            "screen-256color", {false, 15, 0}, {false, 0, 7}, {false, 4, 0}, {false, 1, 0}}),
    [](const testing::TestParamInfo<ColourTerminal>& param) {
      return test::test_name(param.param.term);
    });

}  // namespace
}  // namespace sb::tmux
