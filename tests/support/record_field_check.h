#pragma once
// Checks a match record's field table against the record itself: the names in their order, the
// width of each, and that each entry reaches its own member and no other.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "runtime/record_fields.h"

namespace sb::testing {

// The field width that a member of this type has.
template <typename T>
constexpr FieldWidth width_of() {
  if constexpr (std::is_same_v<T, uint8_t>) {
    return FieldWidth::u8;
  } else if constexpr (std::is_same_v<T, int16_t>) {
    return FieldWidth::i16;
  } else {
    static_assert(std::is_same_v<T, uint16_t>, "every field is one byte or one 16-bit word");
    return FieldWidth::u16;
  }
}

// A member of the record by name, with the width the record's layout gives it, the width its
// type has, and a read straight from the record.
template <typename Record>
struct MemberReader {
  const char* name;
  FieldWidth expected_width;
  FieldWidth member_width;
  int32_t (*read)(const Record&);
};

#define SB_MEMBER(Record, path, width)                                       \
  ::sb::testing::MemberReader<Record> {                                      \
#path, ::sb::FieldWidth::width,                                          \
        ::sb::testing::width_of < decltype(std::declval <Record>().path)>(), \
        [](const Record& r) -> int32_t { return r.path; }                    \
  }

template <typename Record>
void expect_fields_reach_their_members(std::span<const RecordField> fields,
                                       std::span<const MemberReader<Record>> members) {
  ASSERT_EQ(fields.size(), members.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const RecordField& field = fields[i];
    EXPECT_EQ(std::string(field.name), members[i].name) << "field " << i;
    EXPECT_EQ(field.width, members[i].expected_width) << field.name << ": the table's width";
    EXPECT_EQ(members[i].member_width, members[i].expected_width) << field.name << ": its type";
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
