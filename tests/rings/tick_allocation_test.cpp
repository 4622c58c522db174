// No tick allocates: every program's tick runs thousands of times on the recording platform
// with the clock running, the board's inputs pressed and released and the display switched, and
// the replaced global operator new counts every allocation on the way.

#include <gtest/gtest.h>

#include <string>

#include "allocation_count.h"
#include "programs/catalogue.h"
#include "recording_platform.h"
#include "test_names.h"

namespace sb::testing {
namespace {

constexpr int ticks_per_phase = 500;

class TickAllocations : public ::testing::TestWithParam<const char*> {};

// Brings the program to its first tick (console drawn, lines reset, start values stored) and
// gives it the keys of the key loop.
void start(Program& program, RecordingPlatform& platform, const std::string& keys) {
  program.reset_lines();
  ConsoleProgram* console = program.console();
  if (console == nullptr) return;
  console->draw_console();
  console->store_start_values();
  platform.queue_text(keys);
  uint8_t last_key = 0;
  while (platform.keys_left() > 0) console->dispatch_key(last_key);
}

uint64_t ticks_allocations(Program& program, RecordingPlatform& platform) {
  uint32_t hundredths = 0;
  return allocations_during([&] {
    for (int tick = 0; tick < ticks_per_phase; ++tick) {
      hundredths += 5;
      platform.wall_time = WallTime{10, static_cast<uint16_t>(hundredths / 6000 % 60),
                                    static_cast<uint16_t>(hundredths / 100 % 60),
                                    static_cast<uint16_t>(hundredths % 100)};
      // Keypad keys and push buttons come and go: every value once in 16 ticks.
      platform.status = static_cast<uint8_t>(0x7F ^ ((tick % 16) << 4));
      program.tick();
    }
  });
}

TEST_P(TickAllocations, NoTickAllocates) {
  RecordingPlatform platform;
  ProgramStore store;
  Program& program = find_program(GetParam())->bind(store, platform);
  // The clock started, the horn sounded; then stopped and switched to the time of day.
  start(program, platform, "q \r");
  platform.noting = false;
  EXPECT_EQ(ticks_allocations(program, platform), 0u) << "with the match running";
  platform.noting = true;
  start(program, platform, "q i");
  platform.noting = false;
  EXPECT_EQ(ticks_allocations(program, platform), 0u) << "with the time of day";
}

INSTANTIATE_TEST_SUITE_P(Programs, TickAllocations,
                         ::testing::Values("countdown-console", "countup-console",
                                           "countup-horn-console", "countup-11-console",
                                           "lamp-test"),
                         sb::test::ByItsName());

// The count means something only if the replaced allocator is the one in use.
TEST(TickAllocationCount, SeesAnAllocation) {
  int* volatile block = nullptr;
  EXPECT_EQ(allocations_during([&] { block = new int(1); }), 1u);
  delete block;
}

}  // namespace
}  // namespace sb::testing
