// Terminal keys in the keyboard's byte form.

#include <curses.h>
#include <gtest/gtest.h>

#include <vector>

#include "terminal/key_mapping.h"

namespace sb {
namespace {

struct Key {
  int curses_key;
  std::vector<uint8_t> bytes;
};

void PrintTo(const Key& row, std::ostream* out) { *out << "curses key " << row.curses_key; }

class KeyMapping : public testing::TestWithParam<Key> {};

TEST_P(KeyMapping, GivesTheKeyboardBytes) {
  const KeyBytes mapped = map_curses_key(GetParam().curses_key);
  EXPECT_EQ(std::vector<uint8_t>(mapped.bytes, mapped.bytes + mapped.count), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapping,
    testing::Values(
        // Characters as their codes, the case kept.
        Key{'x', {0x78}}, Key{'p', {0x70}}, Key{'P', {0x50}}, Key{' ', {0x20}}, Key{'0', {0x30}},
        Key{27, {27}}, Key{0x13, {0x13}} /* Ctrl-S reaches the program, it freezes nothing */,
        // Enter in each form a terminal sends it.
        Key{'\r', {13}}, Key{'\n', {13}}, Key{KEY_ENTER, {13}},
        // F1..F8 and the two arrows: 0 and the scan code.
        Key{KEY_F(1), {0, 0x3B}}, Key{KEY_F(2), {0, 0x3C}}, Key{KEY_F(3), {0, 0x3D}},
        Key{KEY_F(4), {0, 0x3E}}, Key{KEY_F(5), {0, 0x3F}}, Key{KEY_F(6), {0, 0x40}},
        Key{KEY_F(7), {0, 0x41}}, Key{KEY_F(8), {0, 0x42}}, Key{KEY_LEFT, {0, 0x4B}},
        Key{KEY_RIGHT, {0, 0x4D}},
        // Ctrl-Z, the undo key, which the Linux console's terminal description names its suspend
        // key (kspd=^Z): curses gives it as KEY_SUSPEND there.
        Key{KEY_SUSPEND, {0x1A}},
        // Everything else gives nothing, also a key read as 0, which would pose as a prefix.
        Key{KEY_F(9), {}}, Key{KEY_F(12), {}}, Key{KEY_UP, {}}, Key{KEY_DOWN, {}},
        Key{KEY_HOME, {}}, Key{KEY_RESIZE, {}}, Key{0, {}}, Key{ERR, {}}));

}  // namespace
}  // namespace sb
