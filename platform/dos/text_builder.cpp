#include "text_builder.h"

namespace sb::dos {

TextBuilder& TextBuilder::character(char character) {
  if (size_ < capacity_) {
    buffer_[size_++] = character;
  } else {
    overflowed_ = true;
  }
  return *this;
}

TextBuilder& TextBuilder::bytes(const char* data, size_t count) {
  for (size_t index = 0; index < count; ++index) character(data[index]);
  return *this;
}

TextBuilder& TextBuilder::text(const char* text) {
  for (; *text != '\0'; ++text) character(*text);
  return *this;
}

TextBuilder& TextBuilder::decimal(uint32_t value) {
  char digits[10];
  uint8_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) character(digits[--count]);
  return *this;
}

TextBuilder& TextBuilder::decimal_signed(int32_t value) {
  if (value >= 0) return decimal(static_cast<uint32_t>(value));
  character('-');
  return decimal(0u - static_cast<uint32_t>(value));
}

TextBuilder& TextBuilder::hex(uint32_t value, uint8_t digits) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  uint8_t needed = 1;
  while (needed < 8 && (value >> (4 * needed)) != 0) ++needed;
  if (needed < digits) needed = digits;
  for (uint8_t index = needed; index > 0; --index) {
    character(hex_digits[(value >> (4 * (index - 1))) & 0x0F]);
  }
  return *this;
}

}  // namespace sb::dos
