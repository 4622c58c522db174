// countdown-console end to end: scripts run through the simulator, the board read back by the
// virtual board's own decoding, the screen and the trace as the operator and the board see them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/record_fields.h"
#include "sim_run.h"

namespace sb::testing {
namespace {

// The program starts at 10:00:00.00; its first key is only tested for "x", so every script
// gives one key that does nothing first. The scripts end with the program still running, its
// screen as the operator sees it.
std::string script(const std::string& events) { return "time 10:00:00.00\nkey q\n" + events; }

int32_t field(SimRun& run, const std::string& name) { return run.field(name.c_str()); }

// The four clock digits of a board, slot 2 (the least significant) first, without the dots.
std::vector<std::string> clock_digits(const BoardView& board) {
  // Board positions count from 1 and at() from 0. The dots go because they differ between layouts,
  // so 20:00 always reads "0", "0", "0", "2".
  std::vector<std::string> digits;
  for (int position = 2; position <= 5; ++position) {
    std::string shown = board.at(position - 1);
    shown.erase(std::remove(shown.begin(), shown.end(), '.'), shown.end());
    digits.push_back(shown);
  }
  return digits;
}

// How many boards in a row, from the first that shows it, carry a signal in position 1.
int signal_run(const std::vector<BoardView>& boards, const std::string& signal) {
  // Only the first run is counted, and a signal that never appears gives 0. Where this equals
  // count_signal, the signal came in one unbroken piece.
  auto first = std::find_if(boards.begin(), boards.end(),
                            [&](const BoardView& b) { return b.at(0) == signal; });
  int count = 0;
  for (; first != boards.end() && first->at(0) == signal; ++first) ++count;
  return count;
}

int count_signal(const std::vector<BoardView>& boards, const std::string& signal) {
  return static_cast<int>(std::count_if(boards.begin(), boards.end(),
                                        [&](const BoardView& b) { return b.at(0) == signal; }));
}

const std::string horn = "d and f";
const std::string attack = "d";

// The slots are the signal, four clock digits from the right, the period, two digits of home
// points, two of guest points, then home and guest fouls. Points stand tens first with the
// hundreds as a dot, so 199 is "9." "9" and 198 is "9." "8". In the extra period case the first f
// clears the home foul, while the guest foul given in period 2 survives the change to H.
TEST(CountdownBoard, ShowsEachLayout) {
  struct ShowsEachLayoutCase {
    const char* name;
    std::string events;
    BoardView board;
  };
  const ShowsEachLayoutCase cases[] = {
      {"start: 20:00 in period 1, stopped",
       "tick\n",
       {" ", "0.", "0", "0", "2", "1", "0", "0", "0", "0", "0", "0"}},
      {"match, stopped at 12:34",
       "key p 1 2\nkey m 3 4\ntick\n",
       {" ", "4.", "3", "2", "1", "1", "0", "0", "0", "0", "0", "0"}},
      {"last minute, running at 0:45.30",
       "key p 0 0\nkey m 4 5\nkey space\nticks 1 70\n",
       {" ", "0", "3.", "5.", "4.", "1", "0", "0", "0", "0", "0", "0"}},
      {"time of day at 09:05",
       "key i\ntick 09:05:00.00\n",
       {" ", "5", "0.", "9", "0", "0", "0", "0", "0", "0", "0", "0"}},
      {"extra period H from 5:00, fouls kept",
       "key F4\nkey f\nkey F8\nkey f\ntick\n",
       {" ", "0.", "0", "5", "0", "H", "0", "0", "0", "0", "0", "1"}},
      {"points wrap to 199 and the hundreds dot",
       "key F3\nkey F7\nkey F7\nkey F4\ntick\n",
       {" ", "0.", "0", "0", "2", "1", "9.", "9", "9.", "8", "1", "0"}},
  };
  for (const ShowsEachLayoutCase& c : cases) {
    SimRun run("countdown-console", script(c.events));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.errors;
    ASSERT_FALSE(run.boards.empty()) << c.name;
    EXPECT_EQ(run.boards.back(), c.board) << c.name;
  }
}

TEST(CountdownBoard, KeepsTheFullTimeForAboutOneSecondAfterTheStart) {
  std::string events = "key space\n";
  std::vector<int> steps;
  for (int i = 0; i < 12; ++i) {
    events += "ticks 1 5\nticks 1 6\n";
    steps.push_back(5);
    steps.push_back(6);
  }
  SimRun run("countdown-console", script(events));
  // Each tick sends one board, which lets boards[i] be paired with steps[i].
  ASSERT_EQ(run.boards.size(), steps.size());
  int elapsed = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    elapsed += steps[i];
    // At exactly 100 the clock stands at 20:00.00 and still shows 20:00. The boards jump from 99
    // to 104, and the last one, at 132, is still within 19:59.
    const std::vector<std::string> expected = elapsed <= 100
                                                  ? std::vector<std::string>{"0", "0", "0", "2"}
                                                  : std::vector<std::string>{"9", "5", "9", "1"};
    EXPECT_EQ(clock_digits(run.boards[i]), expected) << "after " << elapsed << " hundredths";
  }
}

// The clock starts at 10:00 with 100 hundredths. The step of 97 leaves 3, and the step of 5
// borrows through seconds and minutes to 9:59.98.
TEST(CountdownBoard, TakesOneStepOfFiveFromTenMinutesAndThreeHundredths) {
  SimRun run("countdown-console", script("key p 1 0\nkey space\nticks 1 97\nticks 1 5\n"));
  ASSERT_EQ(run.boards.size(), 2u);
  EXPECT_EQ(clock_digits(run.boards[0]), (std::vector<std::string>{"0", "0", "0", "1"}));
  EXPECT_EQ(clock_digits(run.boards[1]), (std::vector<std::string>{"9", "5", "9", "0"}));
  EXPECT_EQ(field(run, "minutes"), 9);
  EXPECT_EQ(field(run, "seconds"), 59);
  EXPECT_EQ(field(run, "hundredths"), 98);
}

// The entered times keep 100 hundredths, so 0:01 is 200 in all and comes to 9 or less on the 39th
// step of 5. In the last case that tick and four more show the attack code before Enter; the
// attack code then lasts 20 boards and leaves the horn the last 4 of its 19. An attack clock of 5
// seconds needs 119 steps, which the 140 ticks cover.
TEST(CountdownSignals, ZeroWindows) {
  struct ZeroWindowsCase {
    const char* name;
    std::string events;
    int horn_ticks;
    int attack_ticks;
    uint8_t running_after;
  };
  const ZeroWindowsCase cases[] = {
      {"running 0:00.12, step 5: horn", "key p 0 0\nkey m 0 0\nkey space\nticks 1 88\nticks 25 5\n",
       19, 0, 0},
      {"stopped at 0:00.05: set to zero, no signal",
       "key p 0 0\nkey m 0 5\nkey space\nticks 1 95\nkey space\nkey m 0 0\nticks 3 5\n", 0, 0, 0},
      {"attack expiry", "key p 0 5\nkey t 0 1\nkey space\nkey left\nticks 60 5\n", 0, 19, 0},
      {"both in one tick: the attack code only",
       "key p 0 0\nkey m 0 1\nkey t 0 1\nkey space\nticks 60 5\n", 0, 19, 0},
      {"end of period with the attack clock running: its expiry is silent",
       "key p 0 0\nkey m 0 1\nkey space\nkey left\nkey t 0 5\nticks 140 5\n", 19, 0, 0},
      {"horn during the attack signal",
       "key p 0 5\nkey t 0 1\nkey space\nkey left\nticks 39 5\nticks 4 5\nkey enter\nticks 30 5\n",
       4, 20, 0},
  };
  for (const ZeroWindowsCase& c : cases) {
    SimRun run("countdown-console", script(c.events));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.errors;
    EXPECT_EQ(count_signal(run.boards, horn), c.horn_ticks) << c.name;
    EXPECT_EQ(count_signal(run.boards, attack), c.attack_ticks) << c.name;
    // Equal to the count above only if the attack signal came in a single run.
    EXPECT_EQ(signal_run(run.boards, attack), c.attack_ticks) << c.name;
    EXPECT_EQ(field(run, "running"), c.running_after) << c.name;
    EXPECT_EQ(field(run, "attack_running"), 0) << c.name;
    EXPECT_EQ(run.boards.back().at(0), " ") << c.name << ": the signal has ended";
  }
}

TEST(CountdownSignals, AttackExpiryKeepsTheGameTime) {
  SimRun run("countdown-console",
             script("key p 0 5\nkey t 0 1\nkey space\nkey left\nticks 60 5\n"));
  // 5:00 with 100 hundredths, the attack clock 1 s with 100: it reaches 0.09 after 39 steps.
  const int remaining = 5 * 6000 + 100 - 39 * 5;
  // After 38 steps the attack clock still has 10, one above the limit; the 39th leaves 5 and stops
  // both clocks. The game clock has then lost 195 and stays at 4:59.05 for the other 21 ticks.
  EXPECT_EQ(field(run, "minutes") * 6000 + field(run, "seconds") * 100 + field(run, "hundredths"),
            remaining);
  EXPECT_EQ(field(run, "attack_seconds"), 0);
  EXPECT_EQ(field(run, "attack_hundredths"), 0);
}

// Gaps of 250, 437 and 1299 count as steps of 50, 37 and 99. The first case lands on zero at tick
// 4. The second has 15 left after five steps, so the sixth goes past zero and must still end at
// 0:00.00. The third is down to 3 after three steps, which is within the limit.
TEST(CountdownSignals, LongTickGapsStillEndThePeriodAtZero) {
  // Ticks two and a half to twelve seconds apart: each moves the clock by its hundredths only.
  struct LongTickGapsStillEndThePeriodAtZeroCase {
    const char* name;
    std::string events;
  };
  const LongTickGapsStillEndThePeriodAtZeroCase cases[] = {
      {"gaps of 2.50 s", "key p 0 0\nkey m 0 1\nkey space\nticks 10 250\n"},
      {"gaps of 4.37 s", "key p 0 0\nkey m 0 1\nkey space\nticks 10 437\n"},
      {"gaps of 12.99 s", "key p 0 0\nkey m 0 2\nkey space\nticks 10 1299\n"},
  };
  for (const LongTickGapsStillEndThePeriodAtZeroCase& c : cases) {
    SimRun run("countdown-console", script(c.events));
    // The blank boards before the horn and the horn boards make up all ten, so nothing else stands
    // in the signal slot.
    EXPECT_EQ(count_signal(run.boards, horn), 10 - signal_run(run.boards, " ")) << c.name;
    EXPECT_EQ(signal_run(run.boards, horn), std::min<int>(19, count_signal(run.boards, horn)))
        << c.name;
    EXPECT_EQ(field(run, "running"), 0) << c.name;
    EXPECT_EQ(field(run, "minutes"), 0) << c.name;
    EXPECT_EQ(field(run, "seconds"), 0) << c.name;
    EXPECT_EQ(field(run, "hundredths"), 0) << c.name;
    for (const BoardView& board : run.boards) {
      // A time stepped below zero must not reach the board as anything but a plain digit.
      for (const std::string& digit : clock_digits(board)) {
        EXPECT_TRUE(digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9')
            << c.name << ": shows \"" << digit << "\"";
      }
    }
  }
}

// Each entry dialog gives 100, 100 and 200, and a start gives 100. In the refused case those make
// the first seven waits; the period ends on the 19th of the 30 ticks without any wait, and the
// last two, 200 and 100, are the refusal.
TEST(CountdownCommands, BeepAsTheOperatorHearsThem) {
  struct BeepAsTheOperatorHearsThemCase {
    const char* name;
    std::string events;
    std::vector<std::string> waits;
  };
  const BeepAsTheOperatorHearsThemCase cases[] = {
      {"start", "key space\n", {"wait 100"}},
      {"start refused at 0:00.00",
       "key p 0 0\nkey m 0 0\nkey space\nticks 30 5\nkey space\n",
       {"wait 100", "wait 100", "wait 200", "wait 100", "wait 100", "wait 200", "wait 100",
        "wait 200", "wait 100"}},
      {"next period", "key f\n", {"wait 100"}},
      {"points, fouls, horn and the attack keys beep not",
       "key F1\nkey F8\nkey enter\nkey left\nkey right\n",
       {}},
      {"i while stopped: the long beep", "key i\n", {"wait 200"}},
      {"i while running: silence", "key space\nkey i\n", {"wait 100"}},
  };
  for (const BeepAsTheOperatorHearsThemCase& c : cases) {
    SimRun run("countdown-console", script(c.events));
    EXPECT_EQ(run.trace_lines_starting("wait"), c.waits) << c.name;
  }
}

// A held button acts again on each tick. Button 2 therefore toggles the clock: three ticks leave
// it running, four leave it stopped. Button 4 refills the horn counter after the tick has chosen
// its signal, so the first board is blank, the other 29 held ones show the horn, and 19 more
// follow the release.
TEST(CountdownButtons, ActAsALevelInsideTheTick) {
  struct ActAsALevelInsideTheTickCase {
    const char* name;
    std::string events;
    int beeps_in_ticks;
    uint8_t running_after;
    int horn_boards;
  };
  const ActAsALevelInsideTheTickCase cases[] = {
      {"two buttons at once do nothing", "buttons 3\nticks 3 5\nbuttons 0\nticks 2 5\n", 0, 0, 0},
      {"button 2 held for three ticks", "buttons 2\nticks 3 5\nbuttons 0\nticks 2 5\n", 3, 1, 0},
      {"button 2 held for four ticks", "buttons 2\nticks 4 5\nbuttons 0\nticks 2 5\n", 4, 0, 0},
      {"button 4 held for 30 ticks", "buttons 4\nticks 30 5\nbuttons 0\nticks 25 5\n", 0, 0,
       29 + 19},
  };
  for (const ActAsALevelInsideTheTickCase& c : cases) {
    SimRun run("countdown-console", script(c.events));
    // Beeps inside a tick come between its "tick" line and the next one.
    int beeps_in_ticks = 0;
    // Stays set from the first tick line on. The count holds because these scripts press no key
    // after that line; a key's beep between ticks would be counted too.
    bool in_tick = false;
    for (const std::string& line : run.trace_lines_starting("")) {
      if (line.rfind("tick ", 0) == 0) in_tick = true;
      if (in_tick && line == "wait 100") ++beeps_in_ticks;
    }
    EXPECT_EQ(beeps_in_ticks, c.beeps_in_ticks) << c.name;
    EXPECT_EQ(field(run, "running"), c.running_after) << c.name;
    EXPECT_EQ(count_signal(run.boards, horn), c.horn_boards) << c.name;
  }
}

TEST(CountdownTimeOfDay, TheClocksAndTheButtonsGoOnWhileTheBoardShowsTheTime) {
  // 20:00 with 100 hundredths less 30 steps of 5 and one of 6: 19:59.44; the horn button pressed
  // on the last tick.
  SimRun run("countdown-console",
             script("key i\nkey space\nticks 30 5\nbuttons 4\nticks 1 6\nbuttons 0\n"));
  EXPECT_EQ(field(run, "clock_mode"), 1);
  EXPECT_EQ(field(run, "minutes"), 19);
  EXPECT_EQ(field(run, "seconds"), 59);
  EXPECT_EQ(field(run, "hundredths"), 44);
  // Still the full 20, because the button is handled after this tick has counted its signal down.
  EXPECT_EQ(field(run, "end_signal_ticks"), 20);
  ASSERT_FALSE(run.boards.empty());
  EXPECT_EQ(run.boards.back().at(0), " ") << "the time of day's blank signal slot";
  // This is the period slot, which would show "1" in the match layout.
  EXPECT_EQ(run.boards.back().at(5), "0") << "the time of day's zeros";
}

// The step of 60 takes the game clock from 0:25 with 100 hundredths to 0:25.40. Button 1 gives the
// attack clock this remaining time and, with the game clock running, also starts it within that
// one tick.
TEST(CountdownButtons, ResetAndResumeTheAttackClock) {
  SimRun run("countdown-console",
             script("key p 0 0\nkey m 2 5\nkey space\nticks 1 60\nbuttons 1\ntick\nbuttons 0\n"));
  EXPECT_EQ(field(run, "attack_seconds"), 25);
  EXPECT_EQ(field(run, "attack_hundredths"), 40);
  EXPECT_EQ(field(run, "attack_running"), 1);
}

// From 1:00 up the clock box shows minutes and seconds, below it seconds and hundredths. The
// played time leaves the hundredths out: 20:00 less 0:59 gives 19:01. The start value 100 fills
// columns 43 to 45, and a later 50 covers only the first two, so the old 0 stays and the box reads
// 500. Three presses of f go from period 1 through 2 and H back to 1.
TEST(CountdownPanel, MirrorsTheClockAndThePlayedTime) {
  struct MirrorsTheClockAndThePlayedTimeCase {
    const char* name;
    std::string events;
    int column;
    int row;
    std::string text;
  };
  const MirrorsTheClockAndThePlayedTimeCase cases[] = {
      {"20:05 in the clock box", "key m 0 5\ntick\n", 38, 5, "20 :  5"},
      {"played time at the start", "tick\n", 38, 7, " 0 :  0"},
      {"1:00.01: minutes and seconds", "key p 0 1\nkey space\nticks 1 99\n", 38, 5, " 1 :  0"},
      {"0:59.98: seconds and hundredths", "key p 0 1\nkey space\nticks 1 99\nticks 1 3\n", 38, 5,
       "59 : 98"},
      {"0:59.98: the played time keeps its colon", "key p 0 1\nkey space\nticks 1 99\nticks 1 3\n",
       38, 7, "19 :  1"},
      {"start value 100 in the last minute", "key p 0 0\ntick\n", 38, 5, " 0 : 100"},
      {"then two digits: column 45 keeps its 0", "key p 0 0\ntick\nkey space\nticks 1 50\n", 38, 5,
       " 0 : 500"},
      {"extra period as H", "key f f\ntick\n", 41, 12, "H"},
      {"attack seconds under Tamadas", "key t 3 9\ntick\n", 41, 16, "39"},
      {"the label of the attack clock", "tick\n", 37, 14, " Tamadas "},
      {"the banner", "tick\n", 1, 25, " KVARDEL , PC V1.2 "},
      {"period 1 after the extra period", "key f f f\ntick\n", 41, 12, "1"},
      {"home points", "key F1 F2\ntick\n", 19, 12, "  3"},
      {"guest points", "key F7\ntick\n", 58, 12, "199"},
      {"home fouls", "key F4 F4 F8\ntick\n", 20, 16, "2"},
      {"guest fouls", "key F8 F4 F4\ntick\n", 59, 16, "1"},
      {"no colon on row 7 while the last minute was all it showed", "key p 0 0\ntick\n", 38, 7,
       "20    0"},
      {"stopped: dashes in the Start box", "tick\n", 19, 5, "---"},
      {"running: dashes in the Stop box", "key space\ntick\n", 58, 5, "---"},
      {"running with the attack clock stopped: blocks in the Start box",
       "key t 0 5\nkey space\ntick\n", 19, 5, "\xDB\xDB\xDB"},
  };
  for (const MirrorsTheClockAndThePlayedTimeCase& c : cases) {
    SimRun run("countdown-console", script(c.events));
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.errors;
    // Each screen column is one byte, the block character \xDB included, so the text's size is
    // also the number of columns to read.
    EXPECT_EQ(run.screen_text(c.column, c.row, static_cast<int>(c.text.size())), c.text) << c.name;
  }
}

}  // namespace
}  // namespace sb::testing
