// The Linux platform with its real tick thread and a storm of operator keys from another thread,
// while a third thread reads the screen and the board as the host's readers do. Built with
// ThreadSanitizer this finds any data race between the tick and the main context; in every
// build each tick's port bytes must form a whole frame and every field of the match record must
// lie in its range, whatever command was under way.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "checking_platform.h"
#include "edition_shapes.h"
#include "host/linux_platform.h"
#include "port_sequence.h"
#include "program_board.h"
#include "programs/catalogue.h"
#include "runtime/program_frame.h"
#include "terminal/key_queue.h"

namespace sb {
namespace {

constexpr auto storm_length = std::chrono::seconds(3);
constexpr uint64_t ticks_at_least = 30;  // 3 s at 18.2 per second, with room for a slow build

// Keys of every command and dialog, with digits for the dialogs and a few without a binding.
const uint8_t storm_keys[] = {' ', 13,  'p', 'm', 't', 'f', 'h',  'k',  'i',  '0',  '1',  '2',
                              '3', '5', '9', 'P', 'q', 0,   0x3B, 0x3E, 0x3F, 0x42, 0x4B, 0x4D};

// The first fault seen on any thread.
class Faults {
 public:
  void add(const std::string& fault) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (first_.empty()) first_ = fault;
  }
  std::string first() {
    std::lock_guard<std::mutex> guard(mutex_);
    return first_;
  }

 private:
  std::mutex mutex_;
  std::string first_;
};

class KeyStorm : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyStorm, EveryTickStaysWholeAgainstTheKeys) {
  const ProgramInfo* program = find_program(GetParam());
  ASSERT_NE(program, nullptr);
  const fuzz::EditionShape* shape = fuzz::find_edition_shape(program->name);
  ASSERT_NE(shape, nullptr);

  KeyQueue keys;
  LinuxPlatform linux_platform(nullptr, board_config(*program), nullptr, keys);
  fuzz::CheckingPlatform checking(linux_platform);
  ProgramStore store;
  Program& bound = program->bind(store, checking);
  const RecordView record = bound.match_record();
  Faults faults;
  std::atomic<uint64_t> ticks{0};

  // Both run on the tick thread, under the tick lock.
  checking.set_tick_observer([&](const std::vector<uint8_t>& writes) {
    bool clock_mode = false;
    for (const RecordField& field : record.fields) {
      const int32_t value = read_field(record.record, field);
      if (value < field.min || value > field.max) {
        faults.add(std::string(field.name) + " = " + std::to_string(value) + " out of range");
      }
      if (std::string(field.name) == "clock_mode") clock_mode = value != 0;
    }
    const std::string fault = fuzz::check_tick_writes(writes, shape->tick(clock_mode));
    if (!fault.empty()) faults.add("tick " + std::to_string(ticks.load()) + ": " + fault);
    ++ticks;
  });
  checking.set_write_observer([&](uint8_t byte) {
    if (const std::string fault = fuzz::check_port_byte(byte); !fault.empty()) faults.add(fault);
  });
  checking.limit_waits(1);
  linux_platform.start_tick();

  std::atomic<bool> storming{true};
  std::thread storm([&] {
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(storm_keys) - 1);
    const uint8_t first = 'a';  // the first key is only tested for "x"
    keys.push(std::span<const uint8_t>(&first, 1));
    uint64_t pushed = 1;
    while (storming) {
      // A few keys ahead of the program, never a backlog it would take long to work off.
      if (pushed - checking.keys_read() < 8) {
        const uint8_t key = storm_keys[pick(random)];
        keys.push(std::span<const uint8_t>(&key, 1));
        ++pushed;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  std::thread reader([&] {
    ScreenCells cells;
    while (storming) {
      linux_platform.copy_screen(cells);
      checking.lock_tick();
      const uint64_t latched = linux_platform.board().latched_frames();
      checking.unlock_tick();
      if (latched > ticks.load() + 1) faults.add("more frames latched than ticks ran");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });

  std::thread main_context([&] { run_program(checking, bound); });
  std::this_thread::sleep_for(storm_length);
  storming = false;
  storm.join();
  // Whatever dialog is open takes two digits; then "x" until the program has ended.
  std::atomic<bool> ended{false};
  std::thread closer([&] {
    const uint8_t finish[] = {'0', '0', '0', '0', 'x'};
    while (!ended) {
      keys.push(finish);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  main_context.join();
  ended = true;
  closer.join();
  reader.join();
  const uint64_t ticks_at_end = ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  linux_platform.stop_tick();

  EXPECT_EQ(faults.first(), "");
  EXPECT_GE(ticks_at_end, ticks_at_least);
  EXPECT_GT(checking.keys_read(), 1000u) << "too few keys for a storm";
  EXPECT_EQ(ticks.load(), ticks_at_end) << "a tick ran after the program had ended";
}

INSTANTIATE_TEST_SUITE_P(Programs, KeyStorm,
                         ::testing::Values("countdown-console", "countup-console",
                                           "countup-horn-console", "countup-11-console"),
                         [](const ::testing::TestParamInfo<const char*>& program) {
                           std::string name = program.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace sb
