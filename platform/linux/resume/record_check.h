#pragma once
// Matches a saved match against the program that wants to load it: the same program, every
// field of its record exactly once, no other field, every value inside its field's range.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resume/match_file.h"
#include "runtime/record_fields.h"

namespace sb {

struct CheckedValues {
  std::vector<int32_t> values;  // in the order of fields; empty when refused
  std::string error;            // why the match does not fit; empty when it does
};

CheckedValues check_saved_match(const SavedMatch& match, std::string_view program,
                                std::span<const RecordField> fields);

}  // namespace sb
