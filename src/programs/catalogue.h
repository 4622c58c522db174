#pragma once
// The five programs by name, for the hosts (the simulator, the Linux entry points) that run them.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "runtime/platform.h"
#include "runtime/program_frame.h"
#include "runtime/record_fields.h"

namespace sb {

enum class BoardInputs : uint8_t { none, push_buttons, keypad };

struct BoardShape {
  uint8_t positions = 12;
  BoardInputs inputs = BoardInputs::none;
};

// One program's static records, bound to the platform it was created for.
class ProgramInstance {
 public:
  virtual ~ProgramInstance() = default;
  virtual ProgramDefinition definition() = 0;
  // The match record and its fields; empty for a program without one.
  virtual RecordView match_record() = 0;
};

struct ProgramInfo {
  const char* name;
  const char* summary;  // one line for --help and the simulator's list
  BoardShape board;
  std::unique_ptr<ProgramInstance> (*create)(Platform& platform);
};

std::span<const ProgramInfo> program_catalogue();
const ProgramInfo* find_program(std::string_view name);

}  // namespace sb
