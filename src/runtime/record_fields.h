#pragma once
// A description of a match record's fields by name, width, place and range, so that tools (the
// simulator's state dump, the resume file, the web view) can read and write a record without
// knowing its type.

#include <cstddef>
#include <cstdint>
#include <span>

namespace sb {

enum class FieldWidth : uint8_t { u8, i16, u16 };

struct RecordField {
  const char* name;
  FieldWidth width;
  uint16_t offset;  // offsetof the field in its record
  int32_t min;      // the range the field holds in use
  int32_t max;
};

// A record together with its field list.
struct RecordView {
  void* record = nullptr;
  std::span<const RecordField> fields;
};

int32_t read_field(const void* record, const RecordField& field);
void write_field(void* record, const RecordField& field, int32_t value);

}  // namespace sb
