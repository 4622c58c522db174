/*
 * Formats numbers into small stack buffers and sends every write through the Text overload, the
 * one place that checks for a sink.
 */
#include "text_io.h"

namespace sb {

TextWriter& TextWriter::operator<<(Text text) {
  if (sink_ != nullptr && !text.empty()) sink_->write(text);
  return *this;
}

TextWriter& TextWriter::operator<<(char c) { return *this << Text(&c, 1); }

TextWriter& TextWriter::operator<<(uint32_t value) {
  // Ten digits hold 4294967295, the largest value.
  char digits[10];
  size_t first = sizeof digits;
  do {
    digits[--first] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return *this << Text(digits + first, sizeof digits - first);
}

TextWriter& TextWriter::operator<<(int32_t value) {
  if (value >= 0) return *this << static_cast<uint32_t>(value);
  *this << '-';
  // Unsigned negation also covers -2147483648, whose magnitude no int32_t holds.
  return *this << static_cast<uint32_t>(0u - static_cast<uint32_t>(value));
}

TextWriter& TextWriter::hex_byte(uint8_t value) {
  constexpr char hex_digits[] = "0123456789ABCDEF";
  const char digits[2] = {hex_digits[value >> 4], hex_digits[value & 0x0F]};
  return *this << Text(digits, 2);
}

void DecimalCounter::increment() {
  size_t index = sizeof digits_;
  while (index > 0) {
    --index;
    if (digits_[index] != '9') {
      ++digits_[index];
      // From 99 the two nines become 0 and the digit before them 1, so first_ moves left by one
      // and the text reads 100.
      if (index < first_) first_ = index;
      return;
    }
    digits_[index] = '0';
  }
}

}  // namespace sb
