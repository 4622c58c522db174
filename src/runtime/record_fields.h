#pragma once
// A description of a match record's fields by name, width, place and range, so that tools (the
// simulator's state dump, the resume file, the web view) can read and write a record without
// knowing its type.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "runtime/clock_reading.h"

namespace sb {

enum class FieldWidth : uint8_t { u8, i16, u16 };

struct RecordField {
  const char* name;
  FieldWidth width;
  uint16_t offset;  // offsetof the field in its record
  int32_t min;      // the range the field holds in use
  int32_t max;
};

// A record together with its field list, and what the board's clock digits mean in the frame the
// record gives (null: the board has no clock).
struct RecordView {
  void* record = nullptr;
  std::span<const RecordField> fields;
  ClockReading (*clock_reading)(const void* record) = nullptr;
};

// The width of a member of one of the record's types; any other type does not compile.
template <typename Member>
constexpr FieldWidth field_width() {
  if constexpr (std::is_same_v<Member, uint8_t>) {
    return FieldWidth::u8;
  } else if constexpr (std::is_same_v<Member, int16_t>) {
    return FieldWidth::i16;
  } else {
    static_assert(std::is_same_v<Member, uint16_t>,
                  "a record field is uint8_t, int16_t or uint16_t");
    return FieldWidth::u16;
  }
}

// The field of Record at the member path (a member, or a member of a member: wall_time.hour),
// named by the constant of the same path in namespace sb::field_name (each kind's
// <kind>_field_names.h), its width taken from the member's type.
#define SB_RECORD_FIELD(Record, path, min, max)                                                  \
  ::sb::RecordField {                                                                            \
    ::sb::field_name::path,                                                                      \
        ::sb::field_width<std::remove_cvref_t<decltype(static_cast<Record*>(nullptr)->path)>>(), \
        static_cast<uint16_t>(offsetof(Record, path)), min, max                                  \
  }

int32_t read_field(const void* record, const RecordField& field);
void write_field(void* record, const RecordField& field, int32_t value);

}  // namespace sb
