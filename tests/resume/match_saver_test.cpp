#include "resume/match_saver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <thread>

#include "resume/file_ops.h"
#include "resume/match_file.h"
#include "resume_fixtures.h"

namespace sb {
namespace {

using namespace std::chrono_literals;
using testing::fake_fields;
using testing::fake_program;
using testing::ScratchDirectory;

using Values = std::vector<int32_t>;

// Long enough for any machine, short enough that a hang fails the test instead of the run.
constexpr auto patience = 10s;

void publish(SnapshotChannel& channel, const Values& values) {
  TickSnapshot snapshot;
  snapshot.field_count = static_cast<uint8_t>(values.size());
  std::copy(values.begin(), values.end(), snapshot.fields.begin());
  channel.publish(snapshot);
}

using testing::saved_match;

SavedMatch expected(const Values& values, bool ended) {
  SavedMatch match{fake_program, ended, {}};
  for (std::size_t i = 0; i < values.size(); ++i)
    match.fields.push_back({fake_fields[i].name, values[i]});
  return match;
}

// Waits until the file holds exactly this match; false when it never does.
bool file_comes_to_hold(const std::filesystem::path& file, const SavedMatch& match) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < give_up) {
    if (saved_match(file) == match) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// Waits until the condition holds; false when it never does.
template <typename Condition>
bool eventually(Condition condition) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < give_up) {
    if (condition()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

const Values start_values{0, 20, 0, 0, 0, 0};
const Values values_a{3, 19, 12, 1, 0, 40};
const Values values_b{4, 19, 11, 1, 0, 45};

TEST(MatchSaver, SavesTheNewestRecordWheneverItChanges) {
  ScratchDirectory dir;
  SnapshotChannel channel;
  MatchSaver saver(channel, fake_program, fake_fields, start_values, saver_target_for(dir / "m"));
  for (const Values& values : {values_a, values_b, values_a}) {
    publish(channel, values);
    EXPECT_TRUE(file_comes_to_hold(dir / "m", expected(values, false)));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "m.tmp"));
  EXPECT_EQ(saver.report().failures, 0U);
}

TEST(MatchSaver, LeavesTheFileAloneWhileTheRecordStaysTheSame) {
  ScratchDirectory dir;
  SnapshotChannel channel;
  MatchSaver saver(channel, fake_program, fake_fields, start_values, saver_target_for(dir / "m"));
  publish(channel, values_a);
  ASSERT_TRUE(file_comes_to_hold(dir / "m", expected(values_a, false)));
  for (int tick = 0; tick < 30; ++tick) publish(channel, values_a);
  publish(channel, values_b);
  ASSERT_TRUE(file_comes_to_hold(dir / "m", expected(values_b, false)));
  saver.finish(false);  // the thread has ended: its count is complete; B needs no final save
  EXPECT_EQ(saver.report().writes, 2U);
}

struct FinishCase {
  const char* what;
  bool published;
  bool match_ended;
};

TEST(MatchSaver, FinishSavesTheLastRecordMarkedEndedOnlyAfterX) {
  const FinishCase cases[] = {
      {"ended with x", true, true},
      {"ended by a signal", true, false},
      {"x before the first tick", false, true},
      {"signal before the first tick", false, false},
  };
  for (const FinishCase& c : cases) {
    ScratchDirectory dir;
    SnapshotChannel channel;
    MatchSaver saver(channel, fake_program, fake_fields, start_values, saver_target_for(dir / "m"));
    if (c.published) publish(channel, values_a);
    saver.finish(c.match_ended);
    // finish has written before it returns: no waiting here.
    EXPECT_EQ(saved_match(dir / "m"),
              expected(c.published ? values_a : start_values, c.match_ended))
        << c.what;
  }
}

TEST(MatchSaver, ReportsAFailedWriteAndGoesOn) {
  ScratchDirectory dir;
  SnapshotChannel channel;
  MatchSaver saver(channel, fake_program, fake_fields, start_values,
                   saver_target_for(dir / "missing-folder" / "m"));
  publish(channel, values_a);
  saver.finish(true);
  const SaverReport report = saver.report();
  EXPECT_EQ(report.writes, 0U);
  EXPECT_GE(report.failures, 1U);
  EXPECT_NE(report.last_error.find("missing-folder"), std::string::npos) << report.last_error;
}

// A write that never completes (a disk that hangs) must not hold up the tick's publish.
TEST(MatchSaver, AStuckWriteNeverDelaysPublish) {
  ScratchDirectory dir;
  std::atomic<bool> disk_answers{false};
  std::atomic<int> writes_begun{0};
  SnapshotChannel channel;
  MatchSaver saver(channel, fake_program, fake_fields, start_values, saver_target_for(dir / "m"),
                   [&](const SaverTarget& target, const std::string& text) {
                     ++writes_begun;
                     while (!disk_answers) std::this_thread::sleep_for(1ms);
                     return write_to_target(target, text);
                   });
  // However the test ends, the disk answers before the saver is destroyed.
  const std::unique_ptr<void, std::function<void(void*)>> answer_at_the_end(
      &disk_answers, [](void* flag) { *static_cast<std::atomic<bool>*>(flag) = true; });

  publish(channel, values_a);
  std::this_thread::sleep_for(200ms);  // the saver is now in the write of values_a
  ASSERT_EQ(writes_begun.load(), 1) << "the write was not stuck";

  auto ticks = std::async(std::launch::async, [&channel] {
    for (int32_t tick = 0; tick < 1000; ++tick)
      publish(channel, {1, 2, tick % 60, 1, 0, tick % 100});
  });
  ASSERT_EQ(ticks.wait_for(patience), std::future_status::ready) << "publish waited for the disk";
  EXPECT_EQ(channel.latest().version, 1001U);

  // Once the disk answers again, the saver saves the newest record.
  disk_answers = true;
  publish(channel, values_b);
  EXPECT_TRUE(file_comes_to_hold(dir / "m", expected(values_b, false)));
}

// The wall clock's copy and the tick step change on every tick while the match stands still; a
// stopped clock must cost no writes.
TEST(MatchSaver, ChangesOfTheWallClockAloneAreNotSaved) {
  ScratchDirectory dir;
  SnapshotChannel channel;
  MatchSaver saver(channel, fake_program, fake_fields, start_values, saver_target_for(dir / "m"));
  publish(channel, values_a);
  ASSERT_TRUE(file_comes_to_hold(dir / "m", expected(values_a, false)));
  for (int32_t hundredths = 0; hundredths < 100; ++hundredths) {
    Values same_match = values_a;
    same_match[5] = hundredths;  // prev_hundredths follows the wall clock
    publish(channel, same_match);
  }
  std::this_thread::sleep_for(100ms);
  publish(channel, values_b);
  ASSERT_TRUE(file_comes_to_hold(dir / "m", expected(values_b, false)));
  saver.finish(false);
  EXPECT_EQ(saver.report().writes, 2U);
}

// While saves fail the report says so, with the time of the last good one; the next save that
// works clears it. Failed saves are tried again at most once a second, not on every tick.
TEST(MatchSaver, ReportsFailingSavesUntilOneWorksAgain) {
  ScratchDirectory dir;
  SnapshotChannel channel;
  std::atomic<bool> disk_full{false};
  std::atomic<int> attempts{0};
  MatchSaver saver(channel, fake_program, fake_fields, start_values, saver_target_for(dir / "m"),
                   [&](const SaverTarget& target, const std::string& text) {
                     ++attempts;
                     if (disk_full)
                       return std::string("cannot write m.tmp: No space left on device");
                     return write_to_target(target, text);
                   });
  publish(channel, values_a);
  ASSERT_TRUE(eventually([&] { return saver.report().writes == 1; }));
  const std::time_t saved_at = saver.report().last_saved;
  EXPECT_GT(saved_at, 0);
  EXPECT_FALSE(saver.report().failing);

  disk_full = true;
  const int before = attempts.load();
  const auto began = std::chrono::steady_clock::now();
  for (int32_t tick = 0; tick < 20; ++tick) {
    publish(channel, {4, 19, tick, 1, 0, 0});
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(eventually([&] { return saver.report().failing; }));
  SaverReport report = saver.report();
  const auto whole_seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began)
          .count();
  EXPECT_TRUE(report.failing);
  EXPECT_EQ(report.last_saved, saved_at);
  EXPECT_THAT(report.last_error, ::testing::HasSubstr("No space left on device"));
  EXPECT_LE(attempts.load() - before, 1 + whole_seconds + 1) << "retried on every tick";
  EXPECT_EQ(saved_match(dir / "m"), expected(values_a, false)) << "the good record was lost";

  disk_full = false;
  std::this_thread::sleep_for(MatchSaver::retry_interval);
  publish(channel, values_b);
  ASSERT_TRUE(eventually([&] { return saver.report().writes == 2; }));
  EXPECT_EQ(saved_match(dir / "m"), expected(values_b, false));
  report = saver.report();
  EXPECT_FALSE(report.failing);
  EXPECT_GE(report.failures, 1U);
}

// A save that finds no memory stops the saver's thread (the match goes on without it); the
// last save at the end is still tried.
TEST(MatchSaver, OutOfMemoryStopsTheThreadAndTheEndStillSaves) {
  ScratchDirectory dir;
  SnapshotChannel channel;
  std::atomic<bool> no_memory{true};
  std::atomic<int> attempts{0};
  MatchSaver saver(channel, fake_program, fake_fields, start_values, saver_target_for(dir / "m"),
                   [&](const SaverTarget& target, const std::string& text) {
                     ++attempts;
                     if (no_memory) throw std::bad_alloc();
                     return write_to_target(target, text);
                   });
  publish(channel, values_a);
  ASSERT_TRUE(eventually([&] { return saver.report().out_of_memory; }));
  no_memory = false;
  for (int32_t tick = 0; tick < 10; ++tick) publish(channel, {5, 18, tick, 1, 0, 0});
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(attempts.load(), 1) << "the thread went on after running out of memory";
  EXPECT_FALSE(std::filesystem::exists(dir / "m"));

  saver.finish(true);
  EXPECT_EQ(saved_match(dir / "m"), expected({5, 18, 9, 1, 0, 0}, true));
}

}  // namespace
}  // namespace sb
