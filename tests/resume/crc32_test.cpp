#include "resume/crc32.h"

#include <gtest/gtest.h>

#include <string_view>

namespace sb {
namespace {

struct Crc32Case {
  std::string_view bytes;
  uint32_t crc;
};

// Published check values of this CRC (the first is the standard check string).
TEST(Crc32, MatchesPublishedCheckValues) {
  const Crc32Case cases[] = {
      {"123456789", 0xCBF43926U},
      {"", 0x00000000U},
      {"a", 0xE8B7BE43U},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339U},
      {std::string_view("\0\0\0\0", 4), 0x2144DF1CU},
  };
  for (const Crc32Case& c : cases) EXPECT_EQ(crc32(c.bytes), c.crc) << c.bytes;
}

}  // namespace
}  // namespace sb
