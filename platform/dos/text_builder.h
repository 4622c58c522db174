#pragma once
// Text assembled in a fixed buffer of the caller's, for the lines the DOS tools and the trace
// build write: no heap and no C library under DOS. Text past the end is dropped and noted.

#include <cstddef>
#include <cstdint>

namespace sb::dos {

class TextBuilder {
 public:
  TextBuilder(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  TextBuilder& text(const char* text);
  TextBuilder& character(char character);
  TextBuilder& bytes(const char* data, size_t count);
  TextBuilder& decimal(uint32_t value);
  TextBuilder& decimal_signed(int32_t value);
  // Upper-case hex digits, at least `digits` of them.
  TextBuilder& hex(uint32_t value, uint8_t digits);

  const char* data() const { return buffer_; }
  size_t size() const { return size_; }
  bool overflowed() const { return overflowed_; }
  void clear() {
    size_ = 0;
    overflowed_ = false;
  }

 private:
  char* buffer_;
  size_t capacity_;
  size_t size_ = 0;
  bool overflowed_ = false;
};

}  // namespace sb::dos
