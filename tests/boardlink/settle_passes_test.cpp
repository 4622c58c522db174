// The settle delay of every program as it runs: the passes of the delay before each data-port
// write of a tick, and of the delay after the last one. The delay has no effect the port can show;
// the link's loop counter shows it.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "countdown/countdown_program.h"
#include "countup/countup_program.h"
#include "lamptest/lamp_test.h"
#include "recording_platform.h"

namespace sb::testing {
namespace {

struct SettleCase {
  const char* program;
  int passes;
};

void PrintTo(const SettleCase& row, std::ostream* out) { *out << row.program; }

class SettleDelay : public ::testing::TestWithParam<SettleCase> {};

// Binds the named program to the platform and returns its tick and its link.
struct BoundProgram {
  std::function<void()> tick;
  const BoardLink* link;
};

BoundProgram bind_program(const char* name, RecordingPlatform& platform,
                          CountdownProgram& countdown, CountupProgram& countup,
                          LampTestProgram& lamp_test) {
  const std::string program = name;
  if (program == "countdown-console") {
    countdown.bind(platform);
    countdown.store_start_values();
    return {[&countdown] { countdown.tick(); }, &countdown.link};
  }
  if (program == "lamp-test") {
    lamp_test.bind(platform);
    return {[&lamp_test] { lamp_test.tick(); }, &lamp_test.link};
  }
  const CountupEdition* edition = program == "countup-console" ? &countup_console_edition
                                  : program == "countup-horn-console"
                                      ? &countup_horn_console_edition
                                      : &countup_11_console_edition;
  countup.bind(*edition, platform);
  countup.store_start_values();
  return {[&countup] { countup.tick(); }, &countup.link};
}

TEST_P(SettleDelay, EveryWriteOfATickSitsBetweenDelaysOfTheProgramsPasses) {
  RecordingPlatform platform;
  CountdownProgram countdown;
  CountupProgram countup;
  LampTestProgram lamp_test;
  const BoundProgram bound =
      bind_program(GetParam().program, platform, countdown, countup, lamp_test);
  std::set<int> passes_before_writes;
  platform.on_data_write = [&](uint8_t) { passes_before_writes.insert(bound.link->settle_pass); };
  bound.tick();
  ASSERT_FALSE(platform.data_writes.empty());
  EXPECT_EQ(passes_before_writes, std::set<int>{GetParam().passes});
  EXPECT_EQ(int{bound.link->settle_pass}, GetParam().passes) << "the delay after the last write";
}

INSTANTIATE_TEST_SUITE_P(Programs, SettleDelay,
                         ::testing::Values(SettleCase{"countdown-console", 3},
                                           SettleCase{"countup-console", 3},
                                           SettleCase{"countup-horn-console", 3},
                                           SettleCase{"countup-11-console", 51},
                                           SettleCase{"lamp-test", 3}));

}  // namespace
}  // namespace sb::testing
