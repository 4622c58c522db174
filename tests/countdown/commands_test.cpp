// The commands as the operator gives them: the lock around their stores in the key loop, none
// inside the tick, and their beeps, never under the lock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "countdown/countdown_commands.h"
#include "countdown/countdown_program.h"
#include "recording_platform.h"

namespace sb::testing {
namespace {

// GoogleTest builds a new fixture for each test, but the cases of a table share one, so the loops
// put the start values back and empty the log themselves.
class CountdownCommandsTest : public ::testing::Test {
 protected:
  CountdownCommandsTest() {
    program.bind(platform);
    program.store_start_values();
  }

  // The beeps (by their waits) and the lock calls, in order.
  std::vector<std::string> beeps_and_locks() const {
    return platform.lines_of({"wait", "lock", "unlock"});
  }

  // Declared before the program bound to it, so it is constructed first and destroyed last.
  RecordingPlatform platform;
  CountdownProgram program;
};

using Log = std::vector<std::string>;

// In the key loop a start stores under the lock and beeps after the unlock; inside the tick the
// same command takes no lock. A refused start is told by its waits, 200 then 100 instead of a
// single 100. NextPeriod takes the lock twice, with its beep between the two.
TEST_F(CountdownCommandsTest, LockOnlyInTheKeyLoopAndNeverBeepUnderTheLock) {
  struct LockOnlyInTheKeyLoopAndNeverBeepUnderTheLockCase {
    const char* name;
    Command command;
    CommandContext context;
    bool clock_at_zero;
    Log log;
  };
  const CommandContext keys = CommandContext::key_loop;
  const CommandContext tick = CommandContext::inside_tick;
  const LockOnlyInTheKeyLoopAndNeverBeepUnderTheLockCase cases[] = {
      {"StartStop", Command::StartStop, keys, false, {"lock", "unlock", "wait 100"}},
      {"StartStop refused",
       Command::StartStop,
       keys,
       true,
       {"lock", "unlock", "wait 200", "wait 100"}},
      {"StartStop button", Command::StartStop, tick, false, {"wait 100"}},
      {"StartStop button refused", Command::StartStop, tick, true, {"wait 200", "wait 100"}},
      {"NextPeriod beeps before its change",
       Command::NextPeriod,
       keys,
       false,
       {"lock", "unlock", "wait 100", "lock", "unlock"}},
      {"SoundHorn", Command::SoundHorn, keys, false, {"lock", "unlock"}},
      {"SoundHorn button", Command::SoundHorn, tick, false, {}},
      {"ResetAttack", Command::ResetAttack, keys, false, {"lock", "unlock"}},
      {"ResumeAttack button", Command::ResumeAttack, tick, false, {}},
      {"HomePlusTwo", Command::HomePlusTwo, keys, false, {"lock", "unlock"}},
  };
  for (const LockOnlyInTheKeyLoopAndNeverBeepUnderTheLockCase& c : cases) {
    store_countdown_start_values(program.state);
    // The start values already have 0 seconds, so clearing these two fields gives 0:00.00.
    if (c.clock_at_zero) program.state.minutes = program.state.hundredths = 0;
    platform.log.clear();
    program.perform(c.command, c.context);
    EXPECT_EQ(beeps_and_locks(), c.log) << c.name;
    // This loop empties only the log, so a misuse noted in one case would show in the later ones
    // too.
    EXPECT_TRUE(platform.lock_misuse.empty()) << c.name;
  }
}

TEST_F(CountdownCommandsTest, RefusedStartLeavesTheClockStopped) {
  program.state.minutes = 0;
  program.state.hundredths = 0;
  program.perform(Command::StartStop, CommandContext::key_loop);
  EXPECT_EQ(program.state.running, 0);
}

// Runs the dispatcher on the bytes of one key press, as the key loop does.
void press(CountdownProgram& program, RecordingPlatform& platform,
           std::initializer_list<uint8_t> bytes) {
  platform.queue_keys(bytes);
  // One press can be several bytes: a function or arrow key is a 0 followed by its code, and an
  // entry dialog takes its digits from the same queue. The loop therefore runs until the queue is
  // empty.
  uint8_t last_key = 0;
  while (platform.keys_left() > 0) program.dispatch_key(last_key);
}

// Each case holds one digit that is not taken: 4 as the tens of the attack seconds, 5 after a 3 in
// the minutes, 6 as the tens of the seconds. Only the two digits taken beep, 100 each; the store
// follows under the lock, and the 200 comes after the unlock.
TEST_F(CountdownCommandsTest, EntryDialogsStoreUnderTheLockOnly) {
  struct EntryDialogsStoreUnderTheLockOnlyCase {
    const char* name;
    // The list only points to its bytes. Initializing the table directly in braces keeps them
    // alive as long as the table; lists handed through a function or constructor would dangle.
    std::initializer_list<uint8_t> keys;
    int16_t CountdownState::*field;
    int16_t value;
  };
  const EntryDialogsStoreUnderTheLockOnlyCase cases[] = {
      {"t 3 9", {'t', '4', '3', '9'}, &CountdownState::attack_seconds, 39},
      {"p 3 5 0", {'p', '3', '5', '0'}, &CountdownState::minutes, 30},
      {"m 5 9", {'m', '6', '5', '9'}, &CountdownState::seconds, 59},
  };
  for (const EntryDialogsStoreUnderTheLockOnlyCase& c : cases) {
    store_countdown_start_values(program.state);
    platform.log.clear();
    press(program, platform, c.keys);
    EXPECT_EQ(program.state.*c.field, c.value) << c.name;
    EXPECT_EQ(program.state.hundredths, start_hundredths) << c.name;
    EXPECT_EQ(program.state.attack_hundredths, start_hundredths) << c.name;
    EXPECT_EQ(beeps_and_locks(), (Log{"wait 100", "wait 100", "lock", "unlock", "wait 200"}))
        << c.name;
  }
}

// Taking a point from 0 wraps to 199. The right arrow gives the attack clock the game's remaining
// 0:15 and leaves it stopped, as the game clock is stopped.
TEST_F(CountdownCommandsTest, KeysReachTheirCommands) {
  struct KeysReachTheirCommandsCase {
    const char* name;
    std::initializer_list<uint8_t> keys;
    bool (*holds)(const CountdownState&);
  };
  const KeysReachTheirCommandsCase cases[] = {
      {"space starts", {' '}, [](const CountdownState& s) { return s.running == 1; }},
      {"Enter sounds the horn",
       {'\r'},
       [](const CountdownState& s) { return s.end_signal_ticks == 20; }},
      {"f goes to period 2", {'f'}, [](const CountdownState& s) { return s.period == 2; }},
      {"F1", {0, 0x3B}, [](const CountdownState& s) { return s.home_score == 1; }},
      {"F2", {0, 0x3C}, [](const CountdownState& s) { return s.home_score == 2; }},
      {"F3", {0, 0x3D}, [](const CountdownState& s) { return s.home_score == 199; }},
      {"F4", {0, 0x3E}, [](const CountdownState& s) { return s.home_fouls == 1; }},
      {"F5", {0, 0x3F}, [](const CountdownState& s) { return s.guest_score == 1; }},
      {"F6", {0, 0x40}, [](const CountdownState& s) { return s.guest_score == 2; }},
      {"F7", {0, 0x41}, [](const CountdownState& s) { return s.guest_score == 199; }},
      {"F8", {0, 0x42}, [](const CountdownState& s) { return s.guest_fouls == 1; }},
      {"i while stopped", {'i'}, [](const CountdownState& s) { return s.clock_mode == 1; }},
      {"i while running", {' ', 'i'}, [](const CountdownState& s) { return s.clock_mode == 0; }},
      {"right arrow resets the attack clock",
       {'m', '1', '5', 'p', '0', '0', 0, 0x4D},
       [](const CountdownState& s) { return s.attack_seconds == 15 && s.attack_running == 0; }},
      {"left arrow resumes while running",
       {' ', 0, 0x4B},
       [](const CountdownState& s) { return s.attack_running == 1; }},
  };
  for (const KeysReachTheirCommandsCase& c : cases) {
    store_countdown_start_values(program.state);
    press(program, platform, c.keys);
    EXPECT_TRUE(c.holds(program.state)) << c.name;
  }
}

TEST_F(CountdownCommandsTest, IgnoresKeysWithoutACommand) {
  // Letters count in lower case only. 'M' is also the byte 0x4D, which means the right arrow only
  // after a leading 0.
  const std::initializer_list<uint8_t> presses[] = {
      {'h'}, {'k'}, {'P'}, {'M'},     {'F'},     {'T'},
      {'I'}, {'x'}, {'q'}, {0, 0x43}, {0, 0x48}, {0, 0x50},
  };
  for (const auto& keys : presses) {
    store_countdown_start_values(program.state);
    const CountdownState before = program.state;
    platform.log.clear();
    press(program, platform, keys);
    for (const RecordField& field : countdown_record_fields()) {
      EXPECT_EQ(read_field(&program.state, field), read_field(&before, field))
          << field.name << " after " << int{*keys.begin()};
    }
    // The cast prints the byte as a number, not a character; the two-byte keys all print 0.
    EXPECT_EQ(beeps_and_locks(), Log{}) << int{*keys.begin()};
  }
}

}  // namespace
}  // namespace sb::testing
