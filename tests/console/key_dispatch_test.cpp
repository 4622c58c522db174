#include "console/key_dispatch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "recording_platform.h"

namespace sb {
namespace {

// An edition that adds Enter to the plain keys and the left arrow to the extended ones.
constexpr KeyBinding own_plain[] = {{enter_key.character, Command::SoundHorn}};
constexpr KeyBinding own_extended[] = {{left_arrow_key.scan_code, Command::ResumeAttack}};
constexpr KeyBindings bindings = edition_bindings(own_plain, own_extended);

struct DispatchCase {
  const char* what;
  // A plain key is one byte; an extended key is 0x00 followed by its scan code, and the scan code
  // is then the last key.
  std::vector<uint8_t> keys;  // the bytes one dispatch reads
  Command expected;           // none: nothing performed
  uint8_t last_key;
};

void PrintTo(const DispatchCase& row, std::ostream* out) { *out << row.what; }

class DispatchKey : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchKey, GivesTheBoundCommandAndKeepsTheLastByte) {
  const DispatchCase& c = GetParam();
  testing::RecordingPlatform platform;
  for (uint8_t key : c.keys) platform.queue_keys({key});
  // No case expects 0xEE, so a dispatch that fails to write the last key is caught.
  uint8_t last_key = 0xEE;
  EXPECT_EQ(read_bound_command(platform, bindings, last_key), c.expected);
  EXPECT_EQ(last_key, c.last_key);
  EXPECT_EQ(platform.keys_left(), 0u) << "one dispatch reads exactly one key";
  EXPECT_FALSE(platform.keys_ended());
}

TEST(DispatchKeyEnd, KeysThatEndGiveNoCommand) {
  // Keys can end in two places: before the first byte, or after a 0x00 whose scan code never
  // comes. Neither may yield a command.
  for (const std::vector<uint8_t>& keys : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x00}}) {
    testing::RecordingPlatform platform;
    for (uint8_t key : keys) platform.queue_keys({key});
    uint8_t last_key = 0xEE;
    EXPECT_EQ(read_bound_command(platform, bindings, last_key), Command::none);
    EXPECT_TRUE(platform.keys_ended());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bindings, DispatchKey,
    ::testing::Values(
        DispatchCase{"space", {0x20}, Command::StartStop, 0x20},
        DispatchCase{"p", {0x70}, Command::EnterMinutes, 0x70},
        DispatchCase{"m", {0x6D}, Command::EnterSeconds, 0x6D},
        DispatchCase{"f", {0x66}, Command::NextPeriod, 0x66},
        DispatchCase{"i", {0x69}, Command::ToggleClockMode, 0x69},
        DispatchCase{"Ctrl-Z", {0x1A}, Command::Undo, 0x1A},
        DispatchCase{"Ctrl-Z's byte as a scan code", {0x00, 0x1A}, Command::none, 0x1A},
        DispatchCase{"upper-case P", {0x50}, Command::none, 0x50},
        DispatchCase{"upper-case F", {0x46}, Command::none, 0x46},
        DispatchCase{"x is not a command", {0x78}, Command::none, 0x78},
        DispatchCase{"own plain key", {0x0D}, Command::SoundHorn, 0x0D},
        DispatchCase{"F1", {0x00, 0x3B}, Command::HomePlusOne, 0x3B},
        DispatchCase{"F4", {0x00, 0x3E}, Command::HomeFoul, 0x3E},
        DispatchCase{"F5", {0x00, 0x3F}, Command::GuestPlusOne, 0x3F},
        DispatchCase{"F8", {0x00, 0x42}, Command::GuestFoul, 0x42},
        DispatchCase{"F9", {0x00, 0x43}, Command::none, 0x43},
        DispatchCase{"own extended key", {0x00, 0x4B}, Command::ResumeAttack, 0x4B},
        DispatchCase{"unbound arrow", {0x00, 0x4D}, Command::none, 0x4D},
        DispatchCase{"scan code of F1 typed as a plain byte", {0x3B}, Command::none, 0x3B},
        DispatchCase{"plain byte as a scan code", {0x00, 0x20}, Command::none, 0x20}),
    [](const ::testing::TestParamInfo<DispatchCase>& param_info) {
      std::string name;
      for (const char* c = param_info.param.what; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      }
      return name;
    });

}  // namespace
}  // namespace sb
