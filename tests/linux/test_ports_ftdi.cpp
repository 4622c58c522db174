// The FTDI back end against a stand-in chip with a board on its pins: each line on its pin, the
// writes of a frame gathered and sent whole at its end, a status read that sees every write
// before it, the buttons and the keypad read back through the chip's inputs, a frame sent whole
// or dropped whole when the adapter is pulled out, the link back by itself, a tick that never
// waits on a stalled transfer, and what each failure to open tells the user.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "boardlink/input_lines.h"
#include "boardlink/port_lines.h"
#include "fake_ftdi_chip.h"
#include "null_platform.h"
#include "ports/ftdi_port.h"
#include "ports/port_choice.h"

namespace sb {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

std::unique_ptr<PortBackend> open_on(FakeFtdiChip& chip, BoardWiring wiring,
                                     const char* text = "ftdi:") {
  OpenedPort opened = open_ftdi_port(parse_port_choice(text).value(), wiring, chip);
  EXPECT_TRUE(opened.ok()) << opened.failure();
  return std::move(opened.value());
}

// Waits up to two seconds for a condition that the back end's thread makes true.
template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::size_t states_in(const FakeFtdiChip& chip, std::size_t session) {
  const auto sessions = chip.sessions();
  return sessions.size() > session ? sessions[session].size() : 0;
}

struct WiringCase {
  const char* name;
  BoardWiring wiring;
  VirtualBoardConfig board;
  uint8_t outputs;                // the pins driven
  std::vector<uint8_t> received;  // what the board gets for the writes below
};
const std::vector<uint8_t> frame_writes{0x08, 0x0D, 0x09, 0x1A, 0x0A, 0x0E, 0x03, 0x1F};

void PrintTo(const WiringCase& row, std::ostream* out) { *out << row.name; }

class FtdiWiring : public testing::TestWithParam<WiringCase> {};

TEST_P(FtdiWiring, EachLineReachesItsPinAndTheFrameGoesWholeAtItsEnd) {
  const WiringCase& row = GetParam();
  FakeFtdiChip chip(row.board, row.wiring == BoardWiring::keypad);
  auto port = open_on(chip, row.wiring);
  for (const uint8_t value : frame_writes) port->write_data(value);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(states_in(chip, 0), 0u) << "nothing leaves before the frame's end";
  port->end_frame();
  ASSERT_TRUE(eventually([&] { return states_in(chip, 0) == frame_writes.size(); }));
  EXPECT_THAT(chip.sessions()[0], ElementsAreArray(row.received));
  EXPECT_EQ(chip.write_calls(), 1u) << "one transfer for the frame";
  EXPECT_EQ(chip.outputs_asked(), row.outputs);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, FtdiWiring,
    testing::Values(WiringCase{"keypad_board", BoardWiring::keypad, {12, true}, 0x1F, frame_writes},
                    // No load line: bit 4 drives nothing, D4 reads button 8.
                    WiringCase{"button_board",
                               BoardWiring::push_buttons,
                               {12, false},
                               0x0F,
                               {0x08, 0x0D, 0x09, 0x0A, 0x0A, 0x0E, 0x03, 0x0F}},
                    WiringCase{"board_without_inputs",
                               BoardWiring::outputs_only,
                               {11, false},
                               0x0F,
                               {0x08, 0x0D, 0x09, 0x0A, 0x0A, 0x0E, 0x03, 0x0F}}),
    [](const testing::TestParamInfo<WiringCase>& param_info) {
      return std::string(param_info.param.name);
    });

// The core's board link on the back end: its line changes and status reads, nothing else.
class PortPlatform final : public NullPlatform {
 public:
  explicit PortPlatform(PortBackend& port) : port_(port) {}
  void write_data_port(uint8_t value) override { port_.write_data(value); }
  uint8_t read_status_port() override { return port_.read_status(); }

 private:
  PortBackend& port_;
};

constexpr LineProperties keypad_lines{3, false, false, AuxLineSource::constant_high};

TEST(FtdiStatus, AReadSeesEveryWriteBeforeIt) {
  FakeFtdiChip chip({12, true}, true);
  auto port = open_on(chip, BoardWiring::keypad);
  std::size_t written = 0;
  for (int read = 1; read <= 3; ++read) {
    for (int write = 0; write < read; ++write, ++written) port->write_data(0x08);
    port->read_status();
    EXPECT_THAT(chip.pins_read_after(), testing::Contains(written))
        << "the pins were read after the " << written << " writes before the read";
  }
  EXPECT_THAT(chip.pins_read_after(), ElementsAreArray({1u, 3u, 6u}));
}

TEST(FtdiStatus, TheKeypadIsReadBackThroughTheChip) {
  FakeFtdiChip chip({12, true}, true);
  auto port = open_on(chip, BoardWiring::keypad);
  PortPlatform platform(*port);
  BoardLink link;
  bind_board_link(link, platform, keypad_lines);
  for (const uint8_t keys : std::vector<uint8_t>{0xFF, 0x7F, 0xFD, 0x00, 0xA5}) {
    chip.set_keypad(keys);
    EXPECT_EQ(scan_keypad(link), keys);
  }
}

TEST(FtdiStatus, ThePushButtonsAreReadBackThroughTheChip) {
  FakeFtdiChip chip({12, false}, false);
  auto port = open_on(chip, BoardWiring::push_buttons);
  PortPlatform platform(*port);
  BoardLink link;
  bind_board_link(link, platform, keypad_lines);
  for (const uint8_t buttons : std::vector<uint8_t>{0, 1, 2, 4, 8, 3, 15}) {
    chip.set_buttons(buttons);
    EXPECT_EQ(read_input_lines(link), buttons);
  }
}

// Frame i: twenty states that no other frame has in that order.
std::vector<uint8_t> frame(int i) {
  std::vector<uint8_t> states;
  for (int k = 0; k < 20; ++k) states.push_back(static_cast<uint8_t>((k * 3 + i) % 8));
  return states;
}

void send_frame(PortBackend& port, int i) {
  for (const uint8_t value : frame(i)) port.write_data(value);
  port.end_frame();
}

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(FtdiUnplugged, AFrameGoesWholeOrNotAtAllAndTheLinkComesBack) {
  FakeFtdiChip chip({11, false}, false);
  auto port = open_on(chip, BoardWiring::outputs_only, "ftdi:A10KX3");
  const auto failures = port->failure_count();
  send_frame(*port, 0);
  send_frame(*port, 1);
  ASSERT_TRUE(eventually([&] { return states_in(chip, 0) == 40; }));
  chip.pull_out_after(7);  // in the middle of frame 2
  send_frame(*port, 2);
  ASSERT_TRUE(eventually([&] { return failures->adapter_away(); }));
  EXPECT_THAT(describe_port_failures("ftdi:A10KX3", *failures), HasSubstr("adapter gone"));
  send_frame(*port, 3);
  send_frame(*port, 4);
  chip.plug_in();
  ASSERT_TRUE(eventually([&] { return !failures->adapter_away(); }));
  send_frame(*port, 5);
  send_frame(*port, 6);
  ASSERT_TRUE(eventually([&] { return states_in(chip, 1) == 40; }));
  std::vector<uint8_t> part_of_2 = frame(2);
  part_of_2.resize(7);
  const auto sessions = chip.sessions();
  EXPECT_EQ(sessions[0], joined({frame(0), frame(1), part_of_2}));
  EXPECT_EQ(sessions[1], joined({frame(5), frame(6)}))
      << "the link comes back at the start of a frame, and nothing of frame 2 follows";
  EXPECT_EQ(failures->dropped_frames(), 3u);
  EXPECT_THAT(describe_port_failures("ftdi:A10KX3", *failures),
              HasSubstr("3 frames dropped while the adapter was away"));
}

TEST(FtdiUnplugged, AFrameCutInItsKeypadScanIsDroppedToItsEnd) {
  FakeFtdiChip chip({12, true}, true);
  auto port = open_on(chip, BoardWiring::keypad);
  const auto failures = port->failure_count();
  for (const uint8_t value : std::vector<uint8_t>{0x08, 0x09, 0x0D}) port->write_data(value);
  port->read_status();  // the first part goes out whole
  chip.pull_out_after(1);
  for (const uint8_t value : std::vector<uint8_t>{0x1A, 0x0A, 0x0E}) port->write_data(value);
  EXPECT_EQ(port->read_status(), open_status) << "an adapter gone reads as an open port";
  for (const uint8_t value : std::vector<uint8_t>{0x0A, 0x0E, 0x0A, 0x0B}) port->write_data(value);
  EXPECT_EQ(port->read_status(), open_status);
  port->end_frame();
  chip.plug_in();
  ASSERT_TRUE(eventually([&] { return !failures->adapter_away(); }));
  for (const uint8_t value : std::vector<uint8_t>{0x0A, 0x0B}) port->write_data(value);
  port->end_frame();
  ASSERT_TRUE(eventually([&] { return states_in(chip, 1) == 2; }));
  const auto sessions = chip.sessions();
  EXPECT_THAT(sessions[0], ElementsAreArray({0x08, 0x09, 0x0D, 0x1A}));
  EXPECT_THAT(sessions[1], ElementsAreArray({0x0A, 0x0B}));
  EXPECT_EQ(failures->dropped_frames(), 1u);
}

TEST(FtdiUnplugged, AFrameCutIsNotFinishedByAnAdapterBackBeforeItsEnd) {
  FakeFtdiChip chip({12, true}, true);
  auto port = open_on(chip, BoardWiring::keypad);
  const auto failures = port->failure_count();
  chip.pull_out_after(2);
  for (const uint8_t value : std::vector<uint8_t>{0x08, 0x09, 0x0D, 0x09}) port->write_data(value);
  EXPECT_EQ(port->read_status(), open_status);
  chip.plug_in();  // back while the frame goes on
  ASSERT_TRUE(eventually([&] { return !failures->adapter_away(); }));
  for (const uint8_t value : std::vector<uint8_t>{0x0D, 0x09, 0x0B}) port->write_data(value);
  port->read_status();
  port->end_frame();
  for (const uint8_t value : std::vector<uint8_t>{0x0A, 0x0E}) port->write_data(value);
  port->end_frame();
  ASSERT_TRUE(eventually([&] { return states_in(chip, 1) == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto sessions = chip.sessions();
  EXPECT_THAT(sessions[0], ElementsAreArray({0x08, 0x09}));
  EXPECT_THAT(sessions[1], ElementsAreArray({0x0A, 0x0E})) << "nothing more of the cut frame";
  EXPECT_EQ(failures->dropped_frames(), 1u);
}

TEST(FtdiStalled, TheTickNeverWaitsOnATransfer) {
  FakeFtdiChip chip({11, false}, false);
  auto port = open_on(chip, BoardWiring::outputs_only);
  chip.stall();
  auto ticks = std::async(std::launch::async, [&] {
    for (int i = 0; i < 20; ++i) {
      send_frame(*port, i);
      port->write_data(0x01);
      EXPECT_EQ(port->read_status(), open_status) << "a read behind a waiting frame";
    }
  });
  const bool done = ticks.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  chip.release();
  ASSERT_TRUE(done) << "the tick waited on a stalled transfer";
  ticks.get();
  // One frame under way at the stall, fifteen more waiting: sixteen slots; four dropped whole.
  // Each frame after the first carries the write before the refused read, 21 states.
  ASSERT_TRUE(eventually([&] { return states_in(chip, 0) == 20u + 15u * 21u; }));
  EXPECT_EQ(port->failure_count()->dropped_frames(), 4u);
  const auto states = chip.sessions()[0];
  EXPECT_EQ(std::vector<uint8_t>(states.begin(), states.begin() + 20), frame(0));
}

TEST(FtdiHold, TheChoiceSetsTheLeastHold) {
  FakeFtdiChip chip({11, false}, false);
  PortChoice choice = parse_port_choice("ftdi:0403:6014").value();
  EXPECT_EQ(choice.hold_ns, 1000u) << "a PC port's write: about 1 microsecond";
  choice.hold_ns = parse_port_hold("5").value();
  OpenedPort opened = open_ftdi_port(choice, BoardWiring::outputs_only, chip);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(chip.hold_asked(), 5000u);
}

TEST(FtdiCrash, TheExitWritesAreTheLastState) {
  FakeFtdiChip chip({11, false}, false);
  auto port = open_on(chip, BoardWiring::outputs_only);
  send_frame(*port, 0);
  ASSERT_TRUE(eventually([&] { return states_in(chip, 0) == 20; }));
  port->write_exit_values_at_crash({false, 0xFF, 0x07});
  send_frame(*port, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const auto states = chip.sessions()[0];
  ASSERT_EQ(states.size(), 21u);
  EXPECT_EQ(states.back(), 0x07);
}

struct OpenFailureCase {
  FtdiError error;
  const char* advice;
};
void PrintTo(const OpenFailureCase& row, std::ostream* out) { *out << row.advice; }

class FtdiOpenFailure : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(FtdiOpenFailure, SaysWhatFailedAndHowToFixIt) {
  FakeFtdiChip chip({11, false}, false);
  chip.refuse_open(GetParam().error);
  const OpenedPort opened =
      open_ftdi_port(parse_port_choice("ftdi:A10KX3").value(), BoardWiring::outputs_only, chip);
  ASSERT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr("cannot open ftdi:A10KX3: the fake chip's words."));
  EXPECT_THAT(opened.failure(), HasSubstr(GetParam().advice));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FtdiOpenFailure,
    testing::Values(OpenFailureCase{FtdiError::no_adapter, "Plug the adapter in"},
                    OpenFailureCase{FtdiError::no_such_serial, "Name one of the adapters"},
                    OpenFailureCase{FtdiError::no_permission, "sudo usermod -aG scoreboard $USER"},
                    OpenFailureCase{FtdiError::busy, "End the other program"},
                    OpenFailureCase{FtdiError::no_channel, "Name a channel the chip has"},
                    OpenFailureCase{FtdiError::failed, "plug it in again"}));

}  // namespace
}  // namespace sb
