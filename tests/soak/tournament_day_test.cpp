// A simulated tournament day per console program: over a million ticks at the timer's pace with
// an operator at the keys and, where the board has them, the keypad or the push buttons in use.
// After every tick the checks of the fuzz targets hold (port bytes, frame shape, one latched
// frame, every field in range), and the match clock has moved by exactly the time it ran.

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "checked_run.h"
#include "match_clock_account.h"
#include "programs/catalogue.h"
#include "tick_period.h"

namespace sb::soak {
namespace {

#ifndef SB_SOAK_TICKS
#define SB_SOAK_TICKS 1100000
#endif
constexpr uint64_t day_ticks = SB_SOAK_TICKS;

struct DayPlan {
  const char* program;
  ClockDirection direction;
  uint32_t seed;
};

const DayPlan plans[] = {
    {"countdown-console", ClockDirection::down, 1},
    {"countup-console", ClockDirection::up, 2},
    {"countup-horn-console", ClockDirection::up, 3},
    {"countup-11-console", ClockDirection::up, 4},
};

void PrintTo(const DayPlan& plan, std::ostream* out) { *out << plan.program; }

// The operator, the board's inputs and the passing time, drawn from one seeded generator.
class TournamentDay {
 public:
  TournamentDay(const ProgramInfo& program, const DayPlan& plan)
      : inputs_(program.board.inputs), account_(plan.direction), random_(plan.seed) {}

  std::string run(fuzz::CheckedRun& checked) {
    return checked.run([this](fuzz::CheckedRun& run) { return next(run); });
  }
  int64_t hundredths_ran() const { return account_.total_ran(); }
  std::string recent_keys() const {
    std::string text;
    for (uint8_t key : recent_keys_) text += std::to_string(key) + " ";
    return text;
  }

 private:
  // Every key goes through here, so that an early end can be told with the keys before it.
  void press(fuzz::CheckedRun& run, std::initializer_list<uint8_t> keys) {
    for (uint8_t key : keys) {
      recent_keys_.push_back(key);
      if (recent_keys_.size() > 12) recent_keys_.pop_front();
    }
    run.press(keys);
  }
  void press(fuzz::CheckedRun& run, uint8_t key) { press(run, {key}); }

  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

  static int32_t clock_reading(fuzz::CheckedRun& run) {
    return run.field("minutes") * 6000 + run.field("seconds") * 100 + run.field("hundredths");
  }

  // One tick at the timer's pace, with the clock's account kept.
  void tick(fuzz::CheckedRun& run) {
    const bool running = run.field("running") != 0;
    const uint32_t step = hundredths_before_tick(timer_ticks_++);
    run.tick_after(step);
    if (run.failed()) return;
    const std::string fault =
        account_.after_tick(clock_reading(run), running ? static_cast<int32_t>(step) : 0);
    if (!fault.empty()) run.fail(fault);
  }

  void ticks(fuzz::CheckedRun& run, int count) {
    for (int n = 0; n < count && !run.failed(); ++n) tick(run);
  }

  // A whole two-digit entry, with now and then a key the dialog drops (an "x" among them).
  void entry(fuzz::CheckedRun& run, uint8_t command, int first_digits, bool minutes) {
    press(run, command);
    if (pick(4) == 0) press(run, 'x');
    const int first = pick(first_digits);
    press(run, static_cast<uint8_t>('0' + first));
    if (pick(4) == 0) press(run, 'a');
    press(run, static_cast<uint8_t>('0' + (minutes && first == 3 ? 0 : pick(10))));
    clock_set_ = true;
  }

  // A key held on the board's keypad or push buttons for a few ticks, then let go.
  void board_input(fuzz::CheckedRun& run) {
    const int held = 1 + pick(3);
    if (inputs_ == BoardInputs::keypad) {
      run.set_keypad(static_cast<uint8_t>(~(1u << pick(8))));
      ticks(run, held);
      run.set_keypad(0xFF);
    } else if (inputs_ == BoardInputs::push_buttons) {
      run.set_buttons(static_cast<uint8_t>(1u << pick(4)));
      ticks(run, held);
      run.set_buttons(0);
    }
  }

  bool next(fuzz::CheckedRun& run) {
    if (!started_) {
      press(run, 'a');  // the first key is only tested for "x"
      started_ = true;
      return true;
    }
    if (clock_set_) {
      account_.anchor(clock_reading(run));
      clock_set_ = false;
    }
    if (run.ticks() >= day_ticks || run.failed()) return false;
    const int action = pick(100);
    if (action < 55) {
      ticks(run, 1 + pick(600));
    } else if (action < 67) {
      press(run, ' ');
    } else if (action < 79) {
      press(run, {0, static_cast<uint8_t>(0x3B + pick(8))});
    } else if (action < 83) {
      press(run, 'f');
      clock_set_ = true;
    } else if (action < 85) {
      entry(run, 'p', 4, true);
    } else if (action < 87) {
      entry(run, 'm', 6, false);
    } else if (action < 88) {
      // The attack entry exists only where there is an attack clock; elsewhere "t" is a key
      // without a binding, and an "x" after it would end the program.
      if (run.has_field("attack_seconds")) {
        entry(run, 't', 4, false);
      } else {
        press(run, 't');
      }
    } else if (action < 94) {
      board_input(run);
    } else {
      const uint8_t others[] = {13, 'i', 'h', 'k', 'P', 'q', '7'};
      const uint8_t arrows[] = {0x4B, 0x4D, 0x44};
      if (pick(4) == 0) {
        press(run, {0, arrows[pick(3)]});
      } else {
        press(run, others[pick(7)]);
      }
    }
    return true;
  }

  BoardInputs inputs_;
  std::deque<uint8_t> recent_keys_;
  MatchClockAccount account_;
  std::mt19937 random_;
  uint64_t timer_ticks_ = 0;
  bool started_ = false;
  bool clock_set_ = true;  // the first anchor is the start value
};

class TournamentDayTest : public ::testing::TestWithParam<DayPlan> {};

TEST_P(TournamentDayTest, EveryTickHoldsAndTheClockKeepsTime) {
  const DayPlan& plan = GetParam();
  const ProgramInfo* program = find_program(plan.program);
  if (program == nullptr) GTEST_SKIP() << plan.program << " is not in the catalogue";
  fuzz::CheckedRun run(*program);
  TournamentDay day(*program, plan);
  EXPECT_EQ(day.run(run), "");
  EXPECT_GE(run.ticks(), day_ticks)
      << "the program ended before the day was over; the last keys: " << day.recent_keys();
  // The clock must have run for most of the day for the account to mean something.
  EXPECT_GT(day.hundredths_ran(), static_cast<int64_t>(day_ticks) * 5 / 4);
  RecordProperty("hours_the_clock_ran",
                 std::to_string(static_cast<double>(day.hundredths_ran()) / 360000.0));
}

std::string plan_name(const ::testing::TestParamInfo<DayPlan>& plan) {
  std::string name = plan.param.program;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, TournamentDayTest, ::testing::ValuesIn(plans), plan_name);

// The account itself: an exact clock passes, a clock that loses or gains a hundredth does not,
// and only a countdown clock may fall into its zero window.
TEST(MatchClockAccount, CatchesAClockThatDoesNotKeepTime) {
  struct CatchesAClockThatDoesNotKeepTimeCase {
    const char* name;
    ClockDirection direction;
    int32_t start;
    std::vector<int32_t> readings;  // after each tick of 5 hundredths running
    bool keeps_time;
  } cases[] = {
      {"count-up exact", ClockDirection::up, 100, {105, 110, 115}, true},
      {"count-up loses a hundredth", ClockDirection::up, 100, {105, 109, 114}, false},
      {"count-up stands still", ClockDirection::up, 100, {105, 105, 110}, false},
      {"countdown exact", ClockDirection::down, 1000, {995, 990, 985}, true},
      {"countdown runs up", ClockDirection::down, 1000, {1005, 1010, 1015}, false},
      {"countdown into its zero window", ClockDirection::down, 12, {7 - 7}, true},
      {"countdown set to zero too early", ClockDirection::down, 20, {0}, false},
      {"count-up set to zero", ClockDirection::up, 4, {0}, false},
  };
  for (const CatchesAClockThatDoesNotKeepTimeCase& c : cases) {
    MatchClockAccount account(c.direction);
    account.anchor(c.start);
    bool kept = true;
    for (int32_t reading : c.readings) kept = kept && account.after_tick(reading, 5).empty();
    EXPECT_EQ(kept, c.keeps_time) << c.name;
  }
}

}  // namespace
}  // namespace sb::soak
