// The Linux platform's operations: ports into the back end and the shadow board, the exit
// writes last, the tick under its lock and the handler swap, the screen buffer, the waits.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "host/linux_platform.h"

namespace sb {
namespace {

struct DevicePortLog {
  std::vector<std::pair<char, uint8_t>> writes;  // 'D' data, 'C' control
  std::vector<std::size_t> frame_ends;           // the count of writes at each end of a frame
  bool released = false;
  uint8_t status = 0x5A;
};

class RecordingPort final : public PortBackend {
 public:
  explicit RecordingPort(DevicePortLog& log) : log_(log) {}
  ~RecordingPort() override { log_.released = true; }
  void write_data(uint8_t value) override { log_.writes.push_back({'D', value}); }
  void write_control(uint8_t value) override { log_.writes.push_back({'C', value}); }
  uint8_t read_status() override { return log_.status; }
  void end_frame() override { log_.frame_ends.push_back(log_.writes.size()); }
  void write_exit_values_at_crash(const PortExitWrites&) noexcept override {}

 private:
  DevicePortLog& log_;
};

class RecordingSpeaker final : public Speaker {
 public:
  explicit RecordingSpeaker(std::vector<int>& log) : log_(log) {}
  void tone_on(uint16_t hz) override { log_.push_back(hz); }
  void tone_off() override { log_.push_back(0); }
  std::string description() const override { return "a recording"; }

 private:
  std::vector<int>& log_;
};

constexpr VirtualBoardConfig twelve{12, false};
constexpr TickPeriod two_ms{1, 500};

// One glyph byte shifted in most significant bit first, then latched, as the board reads it.
void send_one_position(Platform& platform, uint8_t segments) {
  for (int bit = 7; bit >= 0; --bit) {
    const uint8_t data = static_cast<uint8_t>((segments >> bit) & 1);
    platform.write_data_port(data);
    platform.write_data_port(static_cast<uint8_t>(data | 0x04));
  }
  platform.write_data_port(0x00);
  platform.write_data_port(0x02);
}

class PlatformPorts : public testing::Test {
 protected:
  KeyQueue keys;
  DevicePortLog log;
  std::vector<int> tones;
  LinuxPlatform platform{std::make_unique<RecordingPort>(log), twelve,
                         std::make_unique<RecordingSpeaker>(tones), keys, two_ms};
};

TEST_F(PlatformPorts, DataWritesReachTheDeviceAndTheShadowBoard) {
  send_one_position(platform, 0xFF);
  EXPECT_EQ(log.writes.size(), 18u);
  VirtualBoard expected(twelve);
  for (const auto& [port, value] : log.writes) expected.write_data_port(value);
  EXPECT_EQ(platform.board().latched_frames(), expected.latched_frames());
  EXPECT_EQ(
      std::vector<uint8_t>(platform.board().displayed_bytes().begin(),
                           platform.board().displayed_bytes().end()),
      std::vector<uint8_t>(expected.displayed_bytes().begin(), expected.displayed_bytes().end()));
  EXPECT_EQ(platform.board().displayed(12), 0xFF);
}

TEST_F(PlatformPorts, StatusComesFromTheDeviceAndControlWritesOnlyGoThere) {
  EXPECT_EQ(platform.read_status_port(), 0x5A);
  log.status = 0x87;
  EXPECT_EQ(platform.read_status_port(), 0x87);
  platform.write_control_port(0x00);
  ASSERT_EQ(log.writes.size(), 1u);
  EXPECT_EQ(log.writes[0], std::make_pair('C', uint8_t{0x00}));
  EXPECT_EQ(platform.board().latched_frames(), 0u);
}

TEST_F(PlatformPorts, EachMainContextWriteIsAFrameOfItsOwn) {
  platform.write_data_port(0x00);
  platform.write_control_port(0x00);
  platform.write_data_port(0x07);
  EXPECT_EQ(log.frame_ends, (std::vector<std::size_t>{1, 2, 3}));
}

// Three writes and a status read between them, as a tick's frame and keypad scan make.
void three_writes(void* context) {
  auto& platform = *static_cast<LinuxPlatform*>(context);
  platform.write_data_port(0x08);
  platform.read_status_port();
  platform.write_data_port(0x0A);
  platform.write_data_port(0x0E);
}

TEST_F(PlatformPorts, ATicksWritesAreOneFrameSentAtItsEnd) {
  platform.start_tick();
  platform.install_tick_handler(TickHandler{&three_writes, &platform});
  while (true) {
    platform.lock_tick();
    const bool enough = log.frame_ends.size() >= 3;
    platform.unlock_tick();
    if (enough) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  platform.stop_tick();
  // Nothing else ended a frame: each end came after a whole tick's three writes.
  for (std::size_t tick = 0; tick < log.frame_ends.size(); ++tick) {
    EXPECT_EQ(log.frame_ends[tick], 3 * (tick + 1));
  }
}

struct Closing {
  bool with_exit_writes;
  PortExitWrites writes;
  std::vector<std::pair<char, uint8_t>> tail;  // what the device gets from close_port on
};

void PrintTo(const Closing& row, std::ostream* out) {
  *out << (row.with_exit_writes ? "with" : "without") << " exit writes"
       << (row.writes.control ? ", control port" : "") << ", data " << int{row.writes.data_value};
}

class PortClosing : public testing::TestWithParam<Closing> {};

TEST_P(PortClosing, LeavesTheExitValuesLastAndReleasesTheDevice) {
  KeyQueue keys;
  DevicePortLog log;
  std::vector<int> tones;
  LinuxPlatform platform{std::make_unique<RecordingPort>(log), twelve,
                         std::make_unique<RecordingSpeaker>(tones), keys, two_ms};
  platform.write_data_port(0x0C);
  platform.speaker_on(440);
  const std::size_t before = log.writes.size();
  platform.close_port(GetParam().with_exit_writes ? &GetParam().writes : nullptr);
  // Whatever the main context still writes is dropped.
  platform.write_data_port(0x1F);
  platform.write_control_port(0x04);
  EXPECT_TRUE(log.released);
  EXPECT_EQ(std::vector(log.writes.begin() + static_cast<std::ptrdiff_t>(before), log.writes.end()),
            GetParam().tail);
  if (GetParam().with_exit_writes) {
    EXPECT_EQ(log.frame_ends.back(), log.writes.size()) << "the exit writes are sent";
  }
  EXPECT_EQ(tones, (std::vector<int>{440, 0}));  // the speaker is silenced
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PortClosing,
    testing::Values(
        // After "x" the program has made its exit writes; the host only releases.
        Closing{false, {}, {}}, Closing{true, {false, 0xFF, 0}, {{'D', 0}}},
        Closing{true, {false, 0xFF, 7}, {{'D', 7}}},
        Closing{true, {true, 0xFF, 0}, {{'C', 0xFF}, {'D', 0}}}));

TEST(VirtualPort, TheShadowBoardAnswersTheStatusReads) {
  for (const VirtualBoardConfig config :
       {VirtualBoardConfig{12, false}, VirtualBoardConfig{12, true}}) {
    KeyQueue keys;
    LinuxPlatform platform{nullptr, config, nullptr, keys, two_ms};
    VirtualBoard board(config);
    // A keypad scan's load pulse and first clock, the same on both.
    for (const uint8_t value : {uint8_t{0x10}, uint8_t{0x00}, uint8_t{0x04}, uint8_t{0x00}}) {
      platform.write_data_port(value);
      board.write_data_port(value);
      EXPECT_EQ(platform.read_status_port(), board.read_status_port()) << int{value};
    }
    platform.speaker_on(440);  // no speaker: nothing happens
    platform.speaker_off();
  }
}

class PlatformTick : public testing::Test {
 protected:
  static void count(void* context) { ++*static_cast<std::atomic<int>*>(context); }
  static void wait_for(const std::atomic<int>& counter, int at_least) {
    while (counter < at_least) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  KeyQueue keys;
  LinuxPlatform platform{nullptr, twelve, nullptr, keys, two_ms};
};

TEST_F(PlatformTick, NoTickOfTheReplacedHandlerRunsAfterTheInstall) {
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  std::atomic<bool> first_may_run{true};
  std::atomic<int> late_first_ticks{0};
  struct Guarded {
    std::atomic<int>* counter;
    std::atomic<bool>* may_run;
    std::atomic<int>* late;
  } guarded{&first, &first_may_run, &late_first_ticks};
  auto first_tick = [](void* context) {
    auto* g = static_cast<Guarded*>(context);
    if (!*g->may_run) ++*g->late;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    ++*g->counter;
  };
  platform.start_tick();
  for (int round = 0; round < 20; ++round) {
    first_may_run = true;
    platform.install_tick_handler(TickHandler{first_tick, &guarded});
    wait_for(first, round + 1);
    platform.install_tick_handler(TickHandler{&count, &second});
    first_may_run = false;  // from here a tick of the first handler would be late
    wait_for(second, round + 1);
  }
  platform.stop_tick();
  EXPECT_EQ(late_first_ticks, 0);
  EXPECT_EQ(platform.read_tick_handler(), TickHandler{});
}

TEST_F(PlatformTick, TheLockKeepsTicksOutAndAfterTickFollowsEachOne) {
  std::atomic<int> ticks{0};
  std::atomic<int> after{0};
  std::atomic<bool> mismatch{false};
  platform.set_after_tick([&] {
    ++after;
    if (after != ticks) mismatch = true;  // right after its own tick, under the same lock
  });
  platform.start_tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(after, 0);  // no handler: no tick, nothing after it
  platform.install_tick_handler(TickHandler{&count, &ticks});
  wait_for(ticks, 3);
  platform.lock_tick();
  const int held_at = ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ticks, held_at);
  platform.unlock_tick();
  wait_for(ticks, held_at + 2);
  platform.stop_tick();
  const int stopped_at = ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ticks, stopped_at);
  EXPECT_FALSE(mismatch);
}

TEST(PlatformScreen, TheOperationsWriteTheCellBuffer) {
  KeyQueue keys;
  LinuxPlatform platform{nullptr, twelve, nullptr, keys, two_ms};
  TextScreen expected;
  platform.clear_screen();
  expected.clear();
  platform.move_cursor(78, 25);
  expected.move_cursor(78, 25);
  platform.set_text_colour(14);
  expected.set_text_colour(14);
  platform.set_background_colour(9);
  expected.set_background_colour(9);
  platform.write_text("\xDB\xCD");
  expected.write_text("\xDB\xCD");
  platform.write_number(-7, 3);
  expected.write_number(-7, 3);
  platform.write_character('!');
  expected.write_character('!');
  ScreenCells cells{};
  platform.copy_screen(cells);
  EXPECT_EQ(cells, expected.cells());
}

TEST(PlatformKeysAndEnd, ReadKeyWaitsForTheQueueAndEndReportsTheCode) {
  KeyQueue keys;
  LinuxPlatform platform{nullptr, twelve, nullptr, keys, two_ms};
  int ended_with = -1;
  platform.set_on_end([&](int code) { ended_with = code; });
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const uint8_t f1[] = {0, 0x3B};
    keys.push(f1);
  });
  EXPECT_EQ(platform.read_key(), 0);
  EXPECT_EQ(platform.read_key(), 0x3B);
  typist.join();
  platform.end_program(0);
  EXPECT_EQ(ended_with, 0);
}

TEST(PlatformWait, LastsAtLeastTheTimeAsked) {
  KeyQueue keys;
  LinuxPlatform platform{nullptr, twelve, nullptr, keys, two_ms};
  for (const uint16_t ms : {uint16_t{0}, uint16_t{1}, uint16_t{15}}) {
    const auto began = std::chrono::steady_clock::now();
    platform.wait_milliseconds(ms);
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(ms));
  }
}

}  // namespace
}  // namespace sb
