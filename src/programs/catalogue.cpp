#include "programs/catalogue.h"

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

template <typename Instance>
std::unique_ptr<ProgramInstance> create(Platform& platform) {
  return std::make_unique<Instance>(platform);
}

const ProgramInfo catalogue[] = {
    {"lamp-test", "lights every segment of an 11-position board until \"x\"",
     {lamp_test_positions, BoardInputs::none}, &create<LampTestInstance>},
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
