// The checks that the fuzz targets and the soak tests rely on: real ticks of every program pass
// them, and each kind of broken tick is caught.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "checked_run.h"
#include "checking_platform.h"
#include "edition_shapes.h"
#include "port_sequence.h"
#include "program_board.h"
#include "programs/catalogue.h"
#include "runtime/program_frame.h"
#include "sim_platform.h"

namespace sb {
// Test names and messages show the program by its name.
void PrintTo(const ProgramInfo& program, std::ostream* out) { *out << program.name; }
}  // namespace sb

namespace sb::fuzz {
namespace {

constexpr uint8_t clock_bit = 0x04;
constexpr uint8_t load_bit = 0x10;

// Fires two ticks, with the "i" key first for the time of day, then ends the events.
class TwoTicks final : public SimPlatform::EventSource {
 public:
  TwoTicks(SimPlatform& sim, bool time_of_day) : sim_(sim), time_of_day_(time_of_day) {}
  bool run_events_until_keys() override {
    switch (step_++) {
      case 0: {
        const uint8_t keys[] = {'a', 'i'};  // the first key is only tested for "x"
        if (time_of_day_) sim_.queue_keys(keys);
        return true;
      }
      case 1:
      case 2:
        sim_.advance_wall_clock(5);
        sim_.fire_tick();
        return true;
      default: return false;
    }
  }

 private:
  SimPlatform& sim_;
  bool time_of_day_;
  int step_ = 0;
};

// The data-port bytes of the second tick of a program that has just started (the first tick's
// opening byte carries no data bit left from an earlier frame), in the given display mode.
std::vector<uint8_t> real_tick(const ProgramInfo& program, bool time_of_day) {
  SimPlatform sim(board_config(program), false);
  CheckingPlatform checking(sim);
  std::vector<uint8_t> last;
  checking.set_tick_observer([&](const std::vector<uint8_t>& writes) { last = writes; });
  ProgramStore store;
  Program& bound = program.bind(store, checking);
  TwoTicks events(sim, time_of_day);
  sim.set_event_source(&events);
  run_program(checking, bound);
  return last;
}

struct Breakage {
  const char* name;
  std::function<bool(std::vector<uint8_t>&, const EditionShape&)> apply;  // false: not applicable
};

std::size_t first_slot_write(const EditionShape& shape) {
  return shape.scan == ScanPlace::before_slots ? 19 : 1;
}

const Breakage breakages[] = {
    {"a write missing at the end",
     [](auto& writes, auto&) {
       writes.pop_back();
       return true;
     }},
    {"a write too many at the end",
     [](auto& writes, auto&) {
       writes.push_back(writes.back());
       return true;
     }},
    {"bit 5 set",
     [](auto& writes, auto& shape) {
       writes[first_slot_write(shape) + 3] |= 0x20;
       return true;
     }},
    {"bit 7 set on the closing latch step",
     [](auto& writes, auto& shape) {
       writes[first_slot_write(shape) + 16u * shape.match_slots] |= 0x80;
       return true;
     }},
    {"shift clock and load line together",
     [](auto& writes, auto& shape) {
       writes[first_slot_write(shape)] |= clock_bit | load_bit;
       return true;
     }},
    {"the data bit changes inside a clock pulse",
     [](auto& writes, auto& shape) {
       writes[first_slot_write(shape) + 5] ^= 0x01;
       return true;
     }},
    {"the shift clock stays high",
     [](auto& writes, auto& shape) {
       writes[first_slot_write(shape) + 7] |= clock_bit;
       return true;
     }},
    {"a slot of 15 writes",
     [](auto& writes, auto& shape) {
       writes.erase(writes.begin() + static_cast<long>(first_slot_write(shape)) + 16);
       return true;
     }},
    {"one slot too few",
     [](auto& writes, auto& shape) {
       const auto slot = writes.begin() + static_cast<long>(first_slot_write(shape));
       writes.erase(slot, slot + 16);
       return true;
     }},
    {"one slot too many",
     [](auto& writes, auto& shape) {
       const auto slot = writes.begin() + static_cast<long>(first_slot_write(shape));
       const std::vector<uint8_t> copy(slot, slot + 16);
       writes.insert(slot, copy.begin(), copy.end());
       return true;
     }},
    {"the latch high while the slots go in",
     [](auto& writes, auto& shape) {
       writes[first_slot_write(shape) + 2] |= 0x02;
       return true;
     }},
    {"no latch step opening the frame",
     [](auto& writes, auto&) {
       writes.erase(writes.begin());
       return true;
     }},
    {"the auxiliary line low",
     [](auto& writes, auto& shape) {
       if (!shape.aux_always_high) return false;
       writes[first_slot_write(shape) + 1] &= static_cast<uint8_t>(~0x08);
       return true;
     }},
    {"no keypad scan",
     [](auto& writes, auto& shape) {
       if (shape.scan == ScanPlace::none) return false;
       const auto scan =
           shape.scan == ScanPlace::before_slots ? writes.begin() + 1 : writes.end() - 18;
       writes.erase(scan, scan + 18);
       return true;
     }},
    {"a keypad scan of seven pulses",
     [](auto& writes, auto& shape) {
       if (shape.scan == ScanPlace::none) return false;
       writes.erase(shape.scan == ScanPlace::before_slots ? writes.begin() + 3 : writes.end() - 2,
                    shape.scan == ScanPlace::before_slots ? writes.begin() + 5 : writes.end());
       return true;
     }},
    {"the keypad scan in the wrong place",
     [](auto& writes, auto& shape) {
       if (shape.scan == ScanPlace::none) return false;
       if (shape.scan == ScanPlace::after_frame) {
         const std::vector<uint8_t> scan(writes.end() - 18, writes.end());
         writes.erase(writes.end() - 18, writes.end());
         writes.insert(writes.begin() + 1, scan.begin(), scan.end());
       } else {
         const std::vector<uint8_t> scan(writes.begin() + 1, writes.begin() + 19);
         writes.erase(writes.begin() + 1, writes.begin() + 19);
         writes.insert(writes.end(), scan.begin(), scan.end());
       }
       return true;
     }},
    {"no second latch step",
     [](auto& writes, auto& shape) {
       if (!shape.relatch_low) return false;
       writes.pop_back();
       return true;
     }},
};

class ProgramChecks : public ::testing::TestWithParam<ProgramInfo> {};

TEST_P(ProgramChecks, RealTicksPassInBothDisplayModes) {
  const ProgramInfo& program = GetParam();
  const EditionShape* shape = find_edition_shape(program.name);
  ASSERT_NE(shape, nullptr);
  for (bool time_of_day : {false, true}) {
    const std::vector<uint8_t> writes = real_tick(program, time_of_day);
    ASSERT_FALSE(writes.empty());
    const bool clock_mode = time_of_day && shape->time_of_day_slots != shape->match_slots;
    EXPECT_EQ(check_tick_writes(writes, shape->tick(clock_mode)), "")
        << program.name << (time_of_day ? " in the time of day" : " in the match display");
  }
}

TEST_P(ProgramChecks, EveryBreakageIsCaught) {
  const ProgramInfo& program = GetParam();
  const EditionShape& shape = *find_edition_shape(program.name);
  const std::vector<uint8_t> real = real_tick(program, false);
  for (const Breakage& breakage : breakages) {
    std::vector<uint8_t> writes = real;
    if (!breakage.apply(writes, shape)) continue;
    EXPECT_NE(check_tick_writes(writes, shape.tick(false)), "")
        << program.name << ": " << breakage.name;
  }
}

TEST_P(ProgramChecks, AFieldOutsideItsRangeIsCaught) {
  CheckedRun run(GetParam());
  const RecordField* score = nullptr;
  for (const RecordField& field : run.record().fields) {
    if (std::string(field.name) == "home_score") score = &field;
  }
  if (score == nullptr) GTEST_SKIP() << "no points in this program";
  int step = 0;
  const std::string fault = run.run([&](CheckedRun& checked) {
    if (step++ > 3) return false;
    if (step == 3) write_field(checked.record().record, *score, score->max + 1);
    checked.tick_after(5);
    return true;
  });
  EXPECT_NE(fault.find("home_score"), std::string::npos) << fault;
}

TEST_P(ProgramChecks, AnOrdinaryRunEndsWithoutAFault) {
  CheckedRun run(GetParam());
  int step = 0;
  const std::string fault = run.run([&](CheckedRun& checked) {
    if (step++ > 200) return false;
    if (step % 50 == 1) checked.press(' ');
    checked.tick_after(step % 2 == 0 ? 5 : 6);
    return true;
  });
  EXPECT_EQ(fault, "");
  EXPECT_GT(run.ticks(), 200u);
}

std::vector<ProgramInfo> programs_with_a_shape() {
  std::vector<ProgramInfo> programs;
  for (const ProgramInfo& program : program_catalogue()) {
    if (find_edition_shape(program.name) != nullptr) programs.push_back(program);
  }
  return programs;
}

std::string test_name(const ::testing::TestParamInfo<ProgramInfo>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramChecks, ::testing::ValuesIn(programs_with_a_shape()),
                         test_name);

TEST(PortByteCheck, CatchesUnusedBitsAndClockWithLoad) {
  struct CatchesUnusedBitsAndClockWithLoadCase {
    uint8_t byte;
    bool faulty;
  } cases[] = {{0x0F, false}, {0x1B, false}, {0x20, true}, {0x40, true},
               {0x80, true},  {0x14, true},  {0x1E, true}, {0x0E, false}};
  for (const CatchesUnusedBitsAndClockWithLoadCase& c : cases) {
    EXPECT_EQ(check_port_byte(c.byte).empty(), !c.faulty) << static_cast<int>(c.byte);
  }
}

}  // namespace
}  // namespace sb::fuzz
