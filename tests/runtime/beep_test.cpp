#include "runtime/beep.h"

#include <gtest/gtest.h>

#include "recording_platform.h"

namespace sb::testing {
namespace {

TEST(Beep, SoundsFourFortyHertzForItsLengthThenStops) {
  for (uint16_t milliseconds : {short_beep_ms, long_beep_ms, uint16_t{300}}) {
    RecordingPlatform platform;
    beep(platform, milliseconds);
    EXPECT_EQ(platform.log, (std::vector<std::string>{
                                "spk 440", "wait " + std::to_string(milliseconds), "spk off"}));
  }
}

}  // namespace
}  // namespace sb::testing
