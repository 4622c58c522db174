#pragma once
// How the simulator takes its script and gives its text, without the heap, exceptions or any
// stream of a standard library: a host hands it the script's lines through a LineSource and takes
// the trace and the messages through a TextSink. Numbers are written by hand.

#include <cstddef>
#include <cstdint>

namespace sb {

// A run of characters that belongs to someone else: a line of the script, a token of it.
struct Text {
  const char* data = nullptr;
  size_t size = 0;

  constexpr Text() = default;
  constexpr Text(const char* text, size_t length) : data(text), size(length) {}
  // A NUL-terminated text.
  constexpr Text(const char* text) : data(text), size(length_of(text)) {}  // NOLINT: a literal

  constexpr bool empty() const { return size == 0; }
  constexpr char operator[](size_t index) const { return data[index]; }
  // The characters from at, at most count of them.
  constexpr Text part(size_t at, size_t count = static_cast<size_t>(-1)) const {
    if (at > size) at = size;
    return {data + at, count < size - at ? count : size - at};
  }
  // The first place of c from at on, or npos.
  constexpr size_t find(char c, size_t at = 0) const {
    for (size_t index = at; index < size; ++index) {
      if (data[index] == c) return index;
    }
    return npos;
  }
  friend constexpr bool operator==(Text left, Text right) {
    if (left.size != right.size) return false;
    for (size_t index = 0; index < left.size; ++index) {
      if (left.data[index] != right.data[index]) return false;
    }
    return true;
  }

  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  static constexpr size_t length_of(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
  }
};

// The script, one line at a time.
class LineSource {
 public:
  // The next line without its line end ('\n'); false after the last line. The text stays valid
  // until the next call.
  virtual bool next_line(Text& line) = 0;
  // Back to the first line: the simulator reads a script twice, to check it whole before anything
  // runs.
  virtual void rewind() = 0;

 protected:
  ~LineSource() = default;
};

// Where text goes.
class TextSink {
 public:
  virtual void write(Text text) = 0;

 protected:
  ~TextSink() = default;
};

// Writes text and numbers into a sink.
class TextWriter {
 public:
  explicit TextWriter(TextSink* sink) : sink_(sink) {}

  // Nothing is written while there is no sink.
  bool active() const { return sink_ != nullptr; }
  TextWriter& operator<<(Text text);
  TextWriter& operator<<(char c);
  // A whole number in decimal, with a minus sign where it is negative.
  TextWriter& operator<<(int32_t value);
  TextWriter& operator<<(uint32_t value);
  // Two upper-case hex digits.
  TextWriter& hex_byte(uint8_t value);

 private:
  TextSink* sink_;
};

// A count that only goes up, kept as decimal digits so that it can grow past 32 bits and be
// written without a 64-bit division.
class DecimalCounter {
 public:
  void increment();
  Text text() const { return {digits_ + first_, sizeof digits_ - first_}; }

 private:
  char digits_[20] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                      '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  size_t first_ = sizeof digits_ - 1;
};

}  // namespace sb
