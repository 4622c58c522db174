// The keypad and the port bytes of whole ticks, on the simulated platform and the virtual board.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "segments.h"
#include "sim_run.h"
#include "started_run.h"

namespace sb {
namespace {

using testing::point;
using testing::SimRun;
using Bytes = std::vector<uint8_t>;

std::string keypad_ticks(const std::vector<int>& scans) {
  std::string script;
  for (int scan : scans) script += "keypad " + std::to_string(scan) + "\ntick\n";
  return script;
}

struct KeypadRunCase {
  const char* what;
  std::vector<int> scans;  // the keypad byte at each tick
  int home_score, home_fouls, guest_score, guest_fouls, running;
};

void PrintTo(const KeypadRunCase& row, std::ostream* out) { *out << row.what; }

class KeypadPresses : public ::testing::TestWithParam<KeypadRunCase> {};

TEST_P(KeypadPresses, OneEventPerPressOnBothKeypadEditions) {
  const KeypadRunCase& c = GetParam();
  for (const char* program : {"countup-console", "countup-horn-console"}) {
    SimRun run(program, started_run + keypad_ticks(c.scans));
    run.expect_clean();
    EXPECT_EQ(run.field("home_score"), c.home_score) << program;
    EXPECT_EQ(run.field("home_fouls"), c.home_fouls) << program;
    EXPECT_EQ(run.field("guest_score"), c.guest_score) << program;
    EXPECT_EQ(run.field("guest_fouls"), c.guest_fouls) << program;
    EXPECT_EQ(run.field("running"), c.running) << program;
    EXPECT_EQ(run.field("keypad_prev"), c.scans.back()) << program;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeypadPresses,
    ::testing::Values(
        KeypadRunCase{"held_from_the_first_tick_gives_nothing", {0x00, 0x00, 0x00}, 0, 0, 0, 0, 0},
        KeypadRunCase{"home_point_held", {0xFF, 0x7F, 0x7F, 0x7F}, 1, 0, 0, 0, 0},
        KeypadRunCase{"home_point_twice", {0xFF, 0x7F, 0xFF, 0x7F}, 2, 0, 0, 0, 0},
        KeypadRunCase{"release_gives_nothing", {0x7F, 0x7F, 0xFF, 0xFF}, 0, 0, 0, 0, 0},
        KeypadRunCase{"home_foul", {0xFF, 0xBF}, 0, 1, 0, 0, 0},
        KeypadRunCase{"guest_point", {0xFF, 0xDF}, 0, 0, 1, 0, 0},
        KeypadRunCase{"guest_foul", {0xFF, 0xEF}, 0, 0, 0, 1, 0},
        KeypadRunCase{"start_stop", {0xFF, 0xFD, 0xFD}, 0, 0, 0, 0, 1},
        KeypadRunCase{"start_then_stop", {0xFF, 0xFD, 0xFF, 0xFD}, 0, 0, 0, 0, 0},
        KeypadRunCase{"two_keys_in_one_scan_never_act", {0xFF, 0x6F, 0x6F, 0xFF}, 0, 0, 0, 0, 0},
        KeypadRunCase{"second_key_joins_a_held_one", {0xFF, 0x7F, 0x6F}, 1, 0, 0, 1, 0},
        KeypadRunCase{"bits_without_actions", {0xFF, 0xFE, 0xFB, 0xF7}, 0, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<KeypadRunCase>& param_info) {
      return std::string(param_info.param.what);
    });

struct ShowsCase {
  const char* program;
  bool shows_in_the_same_tick;
};

void PrintTo(const ShowsCase& row, std::ostream* out) { *out << row.program; }

class KeypadStart : public ::testing::TestWithParam<ShowsCase> {};

// The running dot of the minutes-tens position (blank below 10 minutes) shows the start.
TEST_P(KeypadStart, ShowsInTheFrameOfItsEdition) {
  const ShowsCase& c = GetParam();
  SimRun run(c.program,
             started_run + "keypad 255\ntick\nkeypad 253\ntick\ndump board\ntick\ndump board\n");
  run.expect_clean();
  const auto dumps = run.board_dumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0][4], c.shows_in_the_same_tick ? point : testing::blank);
  EXPECT_EQ(dumps[1][4], point);
  const auto press_tick = run.tick_lines(2);
  EXPECT_NE(std::find(press_tick.begin(), press_tick.end(), "spk 440"), press_tick.end())
      << "the start beeps inside the tick";
}

INSTANTIATE_TEST_SUITE_P(Editions, KeypadStart,
                         ::testing::Values(ShowsCase{"countup-horn-console", true},
                                           ShowsCase{"countup-console", false}),
                         testing::ByProgram());

struct KeypadBeepCase {
  const char* program;
  const char* before;  // key events before the press
  std::vector<std::string> sounds;
  int running;
};

void PrintTo(const KeypadBeepCase& row, std::ostream* out) { *out << row.program; }

class KeypadStartBeeps : public ::testing::TestWithParam<KeypadBeepCase> {};

// The keypad's StartStop beeps inside the tick that scanned the press, a refusal with the long
// beep first; the tick lasts as long as they do.
TEST_P(KeypadStartBeeps, SoundInsideTheTick) {
  const KeypadBeepCase& c = GetParam();
  SimRun run(c.program, started_run + c.before + "keypad 255\ntick\nkeypad 253\ntick\n");
  run.expect_clean();
  std::vector<std::string> sounds;
  for (const std::string& line : run.tick_lines(2)) {
    if (line.rfind("spk", 0) == 0 || line.rfind("wait", 0) == 0) sounds.push_back(line);
  }
  EXPECT_EQ(sounds, c.sounds);
  EXPECT_EQ(run.field("running"), c.running);
}

INSTANTIATE_TEST_SUITE_P(
    Editions, KeypadStartBeeps,
    ::testing::Values(KeypadBeepCase{"countup-console", "", {"spk 440", "wait 100", "spk off"}, 1},
                      KeypadBeepCase{
                          "countup-horn-console",
                          "key p 2 0\n",
                          {"spk 440", "wait 200", "spk off", "spk 440", "wait 100", "spk off"},
                          0}),
    testing::ByProgram());

// A data-port byte for every line change of a tick, with the status reads of the keypad scan.
struct TickBytesCase {
  const char* program;
  size_t data_writes;
  size_t status_reads;
  size_t scan_offset;  // where the scan's load pulse sits among the tick's data writes
  Bytes scan;          // load pulse and eight clock pulses
};

void PrintTo(const TickBytesCase& row, std::ostream* out) { *out << row.program; }

Bytes scan_bytes(uint8_t load_high, uint8_t low, uint8_t clock_high) {
  Bytes bytes{load_high, low};
  for (int pulse = 0; pulse < 8; ++pulse) {
    bytes.push_back(clock_high);
    bytes.push_back(low);
  }
  return bytes;
}

class TickBytes : public ::testing::TestWithParam<TickBytesCase> {};

TEST_P(TickBytes, FrameAndKeypadScanInTheEditionsOrder) {
  const TickBytesCase& c = GetParam();
  SimRun run(c.program, started_run + "tick\ntick\n");
  run.expect_clean();
  const auto lines = run.tick_lines(2);
  const Bytes writes = testing::data_bytes(lines);
  ASSERT_EQ(writes.size(), c.data_writes);
  size_t reads = 0;
  for (const std::string& line : lines) reads += line.rfind("S ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(reads, c.status_reads);
  if (c.scan.empty()) return;
  const Bytes scan(writes.begin() + static_cast<long>(c.scan_offset),
                   writes.begin() + static_cast<long>(c.scan_offset + c.scan.size()));
  EXPECT_EQ(scan, c.scan);
}

// The last slot (guest fouls 0, segment byte 0xB7) leaves the data line at 1.
INSTANTIATE_TEST_SUITE_P(Editions, TickBytes,
                         ::testing::Values(
                             // after end_frame, the latch high, the auxiliary line always high
                             TickBytesCase{"countup-console", 2 + 16 * 12 + 18, 8, 2 + 16 * 12,
                                           scan_bytes(0x1B, 0x0B, 0x0F)},
                             // after begin_frame, the latch low, the horn line 0
                             TickBytesCase{"countup-horn-console", 2 + 16 * 12 + 18, 8, 1,
                                           scan_bytes(0x11, 0x01, 0x05)},
                             // no keypad; the latch goes low again after the frame
                             TickBytesCase{"countup-11-console", 3 + 16 * 11, 0, 0, {}}),
                         testing::ByProgram());

TEST(ElevenPositions, EndFrameRelatchesLow) {
  SimRun run("countup-11-console", started_run + "tick\ntick\n");
  const Bytes writes = testing::data_bytes(run.tick_lines(2));
  ASSERT_GE(writes.size(), 3u);
  EXPECT_EQ(writes.front(), 0x01) << "begin_frame with the data bit of the last frame";
  EXPECT_EQ(writes[writes.size() - 2], 0x03);
  EXPECT_EQ(writes.back(), 0x01);
}

TEST(HornLine, OnTheAuxiliaryBitAndTheControlPortAtExit) {
  SimRun run("countup-horn-console", started_run + "tick\nkey enter\ntick\ntick\nkey x\n");
  run.expect_clean();
  // The tick after Enter: begin_frame and the scan carry the old line value, and so does the
  // horn slot; from the second slot on the line is high.
  const Bytes first = testing::data_bytes(run.tick_lines(2));
  ASSERT_EQ(first.size(), 2u + 16 * 12 + 18);
  for (size_t index = 0; index < first.size(); ++index) {
    const bool before_second_slot = index < 1 + 18 + 16;
    EXPECT_EQ(first[index] & 0x08, before_second_slot ? 0 : 8) << "write " << index;
  }
  // The last tick's lines run on into the shutdown; its own writes are the first ones.
  const Bytes second = testing::data_bytes(run.tick_lines(3));
  ASSERT_EQ(second.size(), first.size() + 1) << "the tick's writes and the exit write";
  EXPECT_EQ(second.back(), 0x00);
  for (size_t index = 0; index + 1 < second.size(); ++index) {
    EXPECT_EQ(second[index] & 0x08, 8) << "write " << index;
  }
  // Start: data port 0, then the control port 0. Exit: control 255 while the tick is still
  // hooked, then the hook, the beep and the data port 0.
  const auto& lines = run.trace_lines;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "D 00");
  EXPECT_EQ(lines[1], "C 00");
  const std::vector<std::string> tail(lines.end() - 8, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"C FF", "hook restored", "spk 440", "wait 100",
                                            "spk off", "D 00", "cls", "exit 0"}));
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

struct ExtraBitsCase {
  const char* program;
  const char* guest_foul_keys;  // sets the last slot, and so the data line the scan repeats
  uint8_t first_position;
};

void PrintTo(const ExtraBitsCase& row, std::ostream* out) { *out << row.program; }

class ScanBitsOnTheChain : public ::testing::TestWithParam<ExtraBitsCase> {};

// The scan's eight clock pulses shift eight copies of the data line into the display chain; the
// next frame pushes them one position beyond its own slots, where a longer chain shows them.
TEST_P(ScanBitsOnTheChain, LandOnePositionBeyondTheFrame) {
  const ExtraBitsCase& c = GetParam();
  SimRun run(c.program, started_run + "key " + c.guest_foul_keys + "\ntick\ntick\n");
  run.expect_clean();
  VirtualBoard longer_chain(VirtualBoardConfig{13, false});
  for (uint8_t byte : testing::data_bytes(run.trace_lines)) longer_chain.write_data_port(byte);
  EXPECT_EQ(longer_chain.displayed(1), c.first_position);
  for (int position = 2; position <= 13; ++position) {
    EXPECT_EQ(longer_chain.displayed(position), run.board().displayed(position - 1)) << position;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Editions, ScanBitsOnTheChain,
    ::testing::Values(ExtraBitsCase{"countup-console", "F8", 0x00},     // 1: 0x12, ends in 0
                      ExtraBitsCase{"countup-console", "F8 F8", 0xFF},  // 2: 0x3D, ends in 1
                      ExtraBitsCase{"countup-horn-console", "F8", 0x00},
                      ExtraBitsCase{"countup-horn-console", "F8 F8", 0xFF}),
    testing::ByProgram());

}  // namespace
}  // namespace sb
