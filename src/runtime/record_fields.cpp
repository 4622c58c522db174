#include "runtime/record_fields.h"

#include <cstring>

namespace sb {
namespace {

template <typename T>
T load(const void* record, uint16_t offset) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
  return value;
}

template <typename T>
void store(void* record, uint16_t offset, T value) {
  std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

}  // namespace

int32_t read_field(const void* record, const RecordField& field) {
  switch (field.width) {
    case FieldWidth::u8: return load<uint8_t>(record, field.offset);
    case FieldWidth::i16: return load<int16_t>(record, field.offset);
    case FieldWidth::u16: return load<uint16_t>(record, field.offset);
  }
  return 0;
}

void write_field(void* record, const RecordField& field, int32_t value) {
  switch (field.width) {
    case FieldWidth::u8: store(record, field.offset, static_cast<uint8_t>(value)); return;
    case FieldWidth::i16: store(record, field.offset, static_cast<int16_t>(value)); return;
    case FieldWidth::u16: store(record, field.offset, static_cast<uint16_t>(value)); return;
  }
}

}  // namespace sb
