#include "resume/match_saver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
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

std::optional<SavedMatch> saved(const std::filesystem::path& file) {
  const ReadResult read = read_text_file(file);
  if (!read.text.has_value()) return std::nullopt;
  return decode_match_file(*read.text).match;
}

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
    if (saved(file) == match) return true;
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
    EXPECT_EQ(saved(dir / "m"), expected(c.published ? values_a : start_values, c.match_ended))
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

// A write that never completes (the temporary file is a FIFO nobody reads, so opening it for
// writing blocks) must not hold up the tick's publish.
TEST(MatchSaver, AStuckWriteNeverDelaysPublish) {
  ScratchDirectory dir;
  const SaverTarget target{dir / "m", dir / "m.tmp"};
  ASSERT_EQ(::mkfifo(target.temp.c_str(), 0600), 0);
  SnapshotChannel channel;
  MatchSaver saver(channel, fake_program, fake_fields, start_values, target);

  publish(channel, values_a);
  std::this_thread::sleep_for(200ms);  // the saver is now in the write of values_a
  ASSERT_EQ(saver.report().writes + saver.report().failures, 0U) << "the write was not stuck";

  auto ticks = std::async(std::launch::async, [&channel] {
    for (int32_t tick = 0; tick < 1000; ++tick)
      publish(channel, {1, 2, tick % 60, 1, 0, tick % 100});
  });
  ASSERT_EQ(ticks.wait_for(patience), std::future_status::ready) << "publish waited for the disk";
  EXPECT_EQ(channel.latest().version, 1001U);

  // Unstick the saver: read what it wrote into the FIFO and remove the FIFO, so that its next
  // write makes a plain file. It then saves the newest record.
  const int reader = ::open(target.temp.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::unlink(target.temp.c_str()), 0);
  char sink[256];
  while (::read(reader, sink, sizeof sink) > 0) {
  }
  ::close(reader);
  publish(channel, values_b);
  EXPECT_TRUE(file_comes_to_hold(target.file, expected(values_b, false)));
}

}  // namespace
}  // namespace sb
