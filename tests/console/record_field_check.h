#pragma once
// Checks a match record's field table against the record itself: the names in their order, and
// that each entry reaches its own member and no other.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "runtime/record_fields.h"

namespace sb::testing {

// A member of the record by name, read straight from the record.
template <typename Record>
struct MemberReader {
  const char* name;
  int32_t (*read)(const Record&);
};

#define SB_MEMBER(Record, path) \
  ::sb::testing::MemberReader<Record> { #path, [](const Record& r) -> int32_t { return r.path; } }

template <typename Record>
void expect_fields_reach_their_members(std::span<const RecordField> fields,
                                       std::span<const MemberReader<Record>> members) {
  ASSERT_EQ(fields.size(), members.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const RecordField& field = fields[i];
    EXPECT_EQ(std::string(field.name), members[i].name) << "field " << i;
    // The top of the range written through the table lands in this member and in no other.
    Record record{};
    write_field(&record, field, field.max);
    for (std::size_t j = 0; j < members.size(); ++j) {
      EXPECT_EQ(members[j].read(record), j == i ? field.max : 0)
          << field.name << " written, " << members[j].name << " read";
    }
  }
}

}  // namespace sb::testing
