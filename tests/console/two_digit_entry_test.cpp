/*
 * Checks the dialog that reads a two-digit number key by key. It beeps, waits for a first digit,
 * beeps, waits for a second, then stores the value under the tick lock and gives a longer beep.
 * Bytes that do not fit the current stage are dropped silently, and the variant sets the highest
 * digit for each stage. If the keys end first, the call returns false and the target keeps its old
 * value. The tests follow this through the platform's log, through hooks that sample the target
 * during the dialog, and through the states reported to the host.
 */
#include "console/two_digit_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_platform.h"

namespace sb {
namespace {

using Lines = std::vector<std::string>;

struct DialogCase {
  const char* what;
  EntryVariant variant;
  std::vector<uint8_t> typed;
  int16_t value;
  uint8_t last_key;
};

void PrintTo(const DialogCase& row, std::ostream* out) { *out << row.what; }

class TwoDigitEntry : public ::testing::TestWithParam<DialogCase> {};

TEST_P(TwoDigitEntry, StoresTheAcceptedDigitsAndDropsTheRest) {
  const DialogCase& c = GetParam();
  testing::RecordingPlatform platform;
  for (uint8_t key : c.typed) platform.queue_keys({key});
  // No case expects -7, so a dialog that returns true without storing is caught.
  int16_t target = -7;
  uint8_t last_key = 0;
  EXPECT_TRUE(read_two_digits(platform, c.variant, target, last_key));
  EXPECT_EQ(target, c.value);
  EXPECT_EQ(last_key, c.last_key);
  EXPECT_EQ(platform.keys_left(), 0u);
  // Dropped bytes make no sound: the three beeps are all there is.
  EXPECT_EQ(platform.sounds(), (Lines{"spk 440", "wait 100", "spk off", "spk 440", "wait 100",
                                      "spk off", "spk 440", "wait 200", "spk off"}));
  EXPECT_TRUE(platform.lock_misuse.empty());
}

// The limit on the second digit can depend on the first. In the first row 7 is above the highest
// first digit 3 and is dropped, 3 is taken, 5 is dropped because only 0 may follow 3, and 0
// completes 30; attack takes 39 instead. The 0x00 of an extended key is dropped and its scan code
// judged like any byte, so 0x31 and 0x35 count as '1' and '5'. The bytes '/' and ':' lie directly
// below '0' and above '9'.
INSTANTIATE_TEST_SUITE_P(
    Variants, TwoDigitEntry,
    ::testing::Values(
        DialogCase{"minutes_7_dropped_then_3_5_dropped_0",
                   EntryVariant::minutes,
                   {'7', '3', '5', '0'},
                   30,
                   '0'},
        DialogCase{"minutes_29", EntryVariant::minutes, {'2', '9'}, 29, '9'},
        DialogCase{"minutes_x_dropped", EntryVariant::minutes, {'x', '0', 'x', '4'}, 4, '4'},
        DialogCase{"minutes_extended_key_prefix_dropped_scan_code_judged",
                   EntryVariant::minutes,
                   {0x00, 0x31, 0x00, 0x35},
                   15,
                   0x35},
        DialogCase{
            "minutes_function_key_dropped", EntryVariant::minutes, {0x00, 0x3B, '1', '2'}, 12, '2'},
        DialogCase{"seconds_6_dropped_then_59", EntryVariant::seconds, {'6', '5', '9'}, 59, '9'},
        DialogCase{"seconds_letters_dropped_as_second_digit",
                   EntryVariant::seconds,
                   {'5', 'a', 'x', 'M', '9'},
                   59,
                   '9'},
        DialogCase{"seconds_6_as_second_digit", EntryVariant::seconds, {'1', '6'}, 16, '6'},
        DialogCase{"attack_4_dropped_then_39", EntryVariant::attack, {'4', '3', '9'}, 39, '9'},
        DialogCase{"attack_9_after_3", EntryVariant::attack, {'3', '9'}, 39, '9'},
        DialogCase{
            "bytes_around_the_digits", EntryVariant::seconds, {'/', ':', '0', '/', '0'}, 0, '0'}),
    [](const ::testing::TestParamInfo<DialogCase>& param_info) {
      return std::string(param_info.param.what);
    });

TEST(TwoDigitEntryOrder, BeepsAroundTheKeyWaitsAndStoresOnceUnderTheLock) {
  testing::RecordingPlatform platform;
  platform.queue_text("30");
  int16_t target = 12;
  std::vector<int16_t> seen_while_waiting;
  // Samples the target just before each key read, which shows whether a half-entered value ever
  // becomes visible to code that runs while the dialog waits.
  platform.before_key_read = [&] { seen_while_waiting.push_back(target); };
  uint8_t last_key = 0;
  EXPECT_TRUE(read_two_digits(platform, EntryVariant::minutes, target, last_key));
  // Keys are logged in hex, so "key 33" is the character 3. The lock is taken after the last key
  // and released before the long beep, so neither a key wait nor a sound falls inside it.
  EXPECT_EQ(platform.lines_of({"spk", "wait", "lock", "unlock", "key"}),
            (Lines{"spk 440", "wait 100", "spk off", "key 33", "spk 440", "wait 100", "spk off",
                   "key 30", "lock", "unlock", "spk 440", "wait 200", "spk off"}));
  EXPECT_EQ(seen_while_waiting, (std::vector<int16_t>{12, 12}))
      << "the old value stays until the store";
  EXPECT_EQ(target, 30);
}

TEST(TwoDigitEntryOrder, NoKeyCancelsTheDialog) {
  testing::RecordingPlatform platform;
  // The 3 is accepted; x, 5, the blank and 9 are all dropped, because minutes allow only 0 after
  // 3. The dialog is then still in its second stage when the keys run out.
  platform.queue_text("3x5 9");
  int16_t target = 12;
  uint8_t last_key = 0;
  EXPECT_FALSE(read_two_digits(platform, EntryVariant::minutes, target, last_key))
      << "the dialog waits on until the keys end";
  EXPECT_TRUE(platform.keys_ended());
  EXPECT_EQ(target, 12);
  EXPECT_EQ(platform.lock_depth, 0);
}

TEST(TwoDigitEntryOrder, KeysThatEndReturnAtOnceWithoutAStoreOrABeep) {
  // The empty text ends the keys in the first stage, "1" in the second.
  for (const char* typed : {"", "1"}) {
    SCOPED_TRACE(typed);
    testing::RecordingPlatform platform;
    platform.queue_text(typed);
    int16_t target = 12;
    uint8_t last_key = 0;
    EXPECT_FALSE(read_two_digits(platform, EntryVariant::seconds, target, last_key));
    EXPECT_EQ(target, 12);
    EXPECT_EQ(platform.lines_of({"lock"}), Lines{});
    // The beeps before each wait, and nothing after the read that found the keys ended.
    EXPECT_EQ(platform.sounds().size(), 3u * (std::string(typed).size() + 1));
  }
}

// What the dialog tells the platform: each stage as it begins, with the digits it takes then, and
// its close once the value is stored, so that a host can show the operator what it waits for.
TEST(TwoDigitEntryState, ReportsEachStageAndTheCloseAfterTheStore) {
  using Stage = EntryDialogState::Stage;
  struct Case {
    EntryVariant variant;
    const char* typed;
    // The two limits are character codes, but the first digit is reported as a number: '3' beside
    // 3.
    uint8_t highest_first;
    uint8_t first;
    uint8_t highest_second;
    int16_t value;
  };
  // The x in "x30" must not cause another report of the first stage. With 3 as first digit the
  // second limit is '0', with 2 it is '9', although both rows use minutes.
  for (const Case& c : {Case{EntryVariant::minutes, "x30", '3', 3, '0', 30},
                        Case{EntryVariant::minutes, "29", '3', 2, '9', 29},
                        Case{EntryVariant::seconds, "59", '5', 5, '9', 59},
                        Case{EntryVariant::attack, "39", '3', 3, '9', 39}}) {
    SCOPED_TRACE(c.typed);
    testing::RecordingPlatform platform;
    platform.queue_text(c.typed);
    int16_t target = -1;
    std::vector<int16_t> target_at_report;
    // Records the target at the moment of each report. Two times -1 and then the value proves that
    // the close is reported after the store, not before it.
    platform.on_entry_dialog = [&](const EntryDialogState&) { target_at_report.push_back(target); };
    uint8_t last_key = 0;
    ASSERT_TRUE(read_two_digits(platform, c.variant, target, last_key));
    EXPECT_EQ(
        platform.entry_dialog_states,
        (std::vector<EntryDialogState>{{Stage::first_digit, c.variant, 0, c.highest_first},
                                       {Stage::second_digit, c.variant, c.first, c.highest_second},
                                       {}}));
    EXPECT_EQ(target_at_report, (std::vector<int16_t>{-1, -1, c.value}));
  }
}

// Keys that end in either stage close the dialog for the host too.
TEST(TwoDigitEntryState, KeysEndingInEitherStageCloseIt) {
  // With "" and "x" the keys end in the first stage, the x being dropped; with "2" they end in the
  // second.
  for (const char* typed : {"", "x", "2"}) {
    SCOPED_TRACE(typed);
    testing::RecordingPlatform platform;
    platform.queue_text(typed);
    int16_t target = 0;
    uint8_t last_key = 0;
    EXPECT_FALSE(read_two_digits(platform, EntryVariant::seconds, target, last_key));
    // Must stop the test when it fails, since back() on an empty vector is undefined.
    ASSERT_FALSE(platform.entry_dialog_states.empty());
    EXPECT_EQ(platform.entry_dialog_states.back(), EntryDialogState{});
  }
}

}  // namespace
}  // namespace sb
