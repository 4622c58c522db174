#pragma once
// Compares two count-up records field by field, naming the fields that differ.

#include <gtest/gtest.h>

#include "countup/countup_state.h"

namespace sb::testing {

inline void expect_same_record(const CountupState& actual, const CountupState& expected) {
  // The horn edition has every field.
  for (const RecordField& field : countup_record_fields(countup_horn_console_edition)) {
    EXPECT_EQ(read_field(&actual, field), read_field(&expected, field)) << field.name;
  }
}

}  // namespace sb::testing
