// The console's characters on a terminal whose locale is not UTF-8: the box lines and blocks as
// "+", "-", "|" and "#", a letter with an accent as its letter ("Dátum" reads "Datum"), and
// every other character of code page 437 as one printable ASCII character.

#include <gtest/gtest.h>

#include "terminal/cell_writer.h"
#include "text_screen.h"

namespace sb {
namespace {

struct Fallback {
  char32_t code_point;
  char ascii;
};

void PrintTo(const Fallback& row, std::ostream* out) {
  *out << "U+" << std::hex << static_cast<uint32_t>(row.code_point);
}

class AsciiFallback : public testing::TestWithParam<Fallback> {};

TEST_P(AsciiFallback, ShowsTheCharacterAsTheTerminalCan) {
  EXPECT_EQ(ascii_fallback(GetParam().code_point), GetParam().ascii);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, AsciiFallback,
    testing::Values(Fallback{U'D', 'D'}, Fallback{U'\u00e1', 'a'}, Fallback{U'\u00c1', 'A'},
                    Fallback{U'\u00e9', 'e'}, Fallback{U'\u00f6', 'o'}, Fallback{U'\u00dc', 'U'},
                    Fallback{U'\u00e7', 'c'}, Fallback{U'\u00f1', 'n'}, Fallback{U'\u00ff', 'y'},
                    Fallback{U'\u2550', '-'}, Fallback{U'\u2551', '|'}, Fallback{U'\u2554', '+'},
                    Fallback{U'\u2588', '#'}, Fallback{U'\u00df', '?'}, Fallback{U'\u03c0', '?'}));

TEST(AsciiFallback, EveryCharacterOfTheCodePageIsOnePrintableCharacter) {
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    const char ascii = ascii_fallback(cp437_to_unicode(static_cast<uint8_t>(byte)));
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << "code page 437 byte " << byte;
  }
}

}  // namespace
}  // namespace sb
