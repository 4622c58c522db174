/*
 * Runs clock_mode_rule on a recording platform for the four pairs of running flag and clock mode,
 * and compares the mode it leaves and the sounds and locks it logs.
 */
#include "console/clock_mode_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_platform.h"

namespace sb {
namespace {

using Lines = std::vector<std::string>;

struct ModeCase {
  uint8_t running;
  uint8_t mode_before;
  uint8_t mode_after;
  Lines log;
};

void PrintTo(const ModeCase& row, std::ostream* out) {
  *out << "running " << int{row.running} << ", mode " << int{row.mode_before};
}

class ClockModeRule : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ClockModeRule, TogglesOnlyWhileStoppedAndBeepsAfterTheLock) {
  const ModeCase& c = GetParam();
  testing::RecordingPlatform platform;
  uint8_t clock_mode = c.mode_before;
  clock_mode_rule(platform, c.running, clock_mode);
  EXPECT_EQ(clock_mode, c.mode_after);
  EXPECT_EQ(platform.sounds_and_locks(), c.log);
  EXPECT_TRUE(platform.lock_misuse.empty());
}

// The unlock comes before the beep because the beep waits; inside the lock, that wait would hold
// the lock for the whole sound. A refused toggle takes the same lock pair and makes no sound.
const Lines toggled{"lock", "unlock", "spk 440", "wait 200", "spk off"};
const Lines refused{"lock", "unlock"};

INSTANTIATE_TEST_SUITE_P(States, ClockModeRule,
                         ::testing::Values(ModeCase{0, 0, 1, toggled}, ModeCase{0, 1, 0, toggled},
                                           ModeCase{1, 0, 0, refused}, ModeCase{1, 1, 1, refused}));

}  // namespace
}  // namespace sb
