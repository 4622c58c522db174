// The order of the steps inside one tick of each program, as the platform sees them: the wall
// clock, the time line, the port traffic of the frame (and of the keypad scan), the panel, and in
// the countdown edition the push buttons read last.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "null_platform.h"
#include "programs/catalogue.h"
#include "runtime/program_frame.h"

namespace sb::testing {
namespace {

using Steps = std::vector<std::string>;

// Fires one tick when the program first waits for a key, then gives it "x". Each run of
// operations of one kind inside the tick is one step.
class TickOrderPlatform final : public NullPlatform {
 public:
  Steps steps;

  WallTime read_wall_clock() override {
    note("wall clock");
    return WallTime{9, 5, 7, 3};
  }
  void write_data_port(uint8_t) override { note("port"); }
  uint8_t read_status_port() override {
    note("port");
    return 0x7F;
  }
  // Every screen write of the tick starts by moving the cursor; the time line sits at (68, 1).
  void move_cursor(uint8_t column, uint8_t row) override {
    note(column == 68 && row == 1 ? "time line" : "panel");
  }
  uint8_t read_key() override {
    in_tick_ = true;
    installed_();
    in_tick_ = false;
    return 'x';
  }

 private:
  void note(const char* kind) {
    if (in_tick_ && (steps.empty() || steps.back() != kind)) steps.push_back(kind);
  }
  bool in_tick_ = false;
};

TEST(TickOrder, EachProgramRunsItsStepsInItsOrder) {
  struct EachProgramRunsItsStepsInItsOrderCase {
    const char* program;
    Steps steps;
  };
  const EachProgramRunsItsStepsInItsOrderCase cases[] = {
      {"countdown-console", {"wall clock", "time line", "port", "panel", "port"}},
      {"countup-console", {"wall clock", "time line", "port", "panel"}},
      {"countup-horn-console", {"wall clock", "time line", "port", "panel"}},
      {"countup-11-console", {"wall clock", "time line", "port", "panel"}},
      {"lamp-test", {"port"}},
  };
  for (const EachProgramRunsItsStepsInItsOrderCase& c : cases) {
    TickOrderPlatform platform;
    const ProgramInfo* info = find_program(c.program);
    ASSERT_NE(info, nullptr) << c.program;
    ProgramStore store;
    run_program(platform, info->bind(store, platform));
    EXPECT_EQ(platform.steps, c.steps) << c.program;
  }
}

}  // namespace
}  // namespace sb::testing
