#include "programs/catalogue.h"

#include "countdown/countdown_edition.h"
#include "countdown/countdown_frame.h"
#include "countdown/countdown_program.h"
#include "countup/editions.h"
#include "countup/program.h"
#include "lamptest/lamp_test.h"

namespace sb {
namespace {

class LampTestInstance final : public ProgramInstance {
 public:
  explicit LampTestInstance(Platform& platform) : definition_(lamp_test_program(records_, platform)) {}
  ProgramDefinition definition() override { return definition_; }
  RecordView match_record() override { return {}; }

 private:
  LampTest records_;
  ProgramDefinition definition_;
};

template <const CountupEdition& edition>
class CountupInstance final : public ProgramInstance {
 public:
  explicit CountupInstance(Platform& platform)
      : definition_(countup_program(records_, edition, platform)) {}
  ProgramDefinition definition() override { return definition_; }
  RecordView match_record() override { return {&records_.state, edition.record_fields}; }

 private:
  Countup records_;
  ProgramDefinition definition_;
};

class CountdownInstance final : public ProgramInstance {
 public:
  explicit CountdownInstance(Platform& platform)
      : definition_(countdown_program(records_, platform)) {}
  ProgramDefinition definition() override { return definition_; }
  RecordView match_record() override { return {&records_.state, countdown_record_fields()}; }

 private:
  CountdownProgram records_;
  ProgramDefinition definition_;
};

template <typename Instance>
std::unique_ptr<ProgramInstance> create(Platform& platform) {
  return std::make_unique<Instance>(platform);
}

const ProgramInfo catalogue[] = {
    {"lamp-test", "lights every segment of an 11-position board until \"x\"",
     {lamp_test_positions, BoardInputs::none}, &create<LampTestInstance>},
    {"countup-console", "count-up clock to 20 or 30 minutes, keypad and horn, 12 positions",
     {match_frame_length(countup_console_edition), BoardInputs::keypad},
     &create<CountupInstance<countup_console_edition>>},
    {"countup-horn-console", "count-up clock with a switchable horn on the port, keypad, 12 positions",
     {match_frame_length(countup_horn_console_edition), BoardInputs::keypad},
     &create<CountupInstance<countup_horn_console_edition>>},
    {"countup-11-console", "count-up clock without horn or keypad, 11 positions",
     {match_frame_length(countup_11_console_edition), BoardInputs::none},
     &create<CountupInstance<countup_11_console_edition>>},
    {countdown_console.name,
     "countdown clock from 20:00, attack clock, four push buttons, 12 positions",
     {countdown_frame_slots, BoardInputs::push_buttons}, &create<CountdownInstance>},
};

}  // namespace

std::span<const ProgramInfo> program_catalogue() { return catalogue; }

const ProgramInfo* find_program(std::string_view name) {
  for (const ProgramInfo& info : catalogue) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

}  // namespace sb
