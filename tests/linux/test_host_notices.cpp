#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

#include "support/host_notices.h"

namespace sb {
namespace {

using Lines = std::vector<std::string>;

TEST(HostNotices, LiveNoticesKeepTheOrderFirstRaisedAndAreReplacedOrClearedBySource) {
  HostNotices notices;
  notices.note("web view: http://127.0.0.1:8080/");
  notices.set("resume", "match file: save failed");
  notices.set("feed", "feed: broker unreachable");
  notices.set("resume", "match file: save failed again");
  EXPECT_EQ(notices.shown(),
            (NoticeLines{"",
                         {"web view: http://127.0.0.1:8080/"},
                         {"match file: save failed again", "feed: broker unreachable"},
                         ""}));
  EXPECT_EQ(notices.live("resume"), "match file: save failed again");

  notices.clear("resume");
  EXPECT_EQ(notices.shown().live, Lines{"feed: broker unreachable"});
  EXPECT_EQ(notices.live("resume"), "");
}

TEST(HostNotices, TheVersionMovesOnlyWhenWhatIsShownChanges) {
  HostNotices notices;
  const uint64_t start = notices.version();
  notices.clear("port");  // nothing raised: nothing changes
  EXPECT_EQ(notices.version(), start);
  notices.set("port", "port: 3 writes failed");
  const uint64_t raised = notices.version();
  EXPECT_GT(raised, start);
  notices.set("port", "port: 3 writes failed");  // the same text again
  EXPECT_EQ(notices.version(), raised);
  notices.set("port", "port: 4 writes failed");
  EXPECT_GT(notices.version(), raised);

  // The dialog's line: a change moves it, the same line again does not.
  const uint64_t before_dialog = notices.version();
  notices.set_dialog("Entering the minutes: __");
  const uint64_t opened = notices.version();
  EXPECT_GT(opened, before_dialog);
  notices.set_dialog("Entering the minutes: __");
  EXPECT_EQ(notices.version(), opened);
  EXPECT_EQ(notices.shown().dialog, "Entering the minutes: __");
  notices.set_dialog({});
  EXPECT_GT(notices.version(), opened);
  EXPECT_EQ(notices.shown().dialog, "");
}

TEST(HostNotices, TheExitReportIsKeptApartFromWhatIsOnView) {
  HostNotices notices;
  notices.report_at_exit("2 saves of the match file failed");
  EXPECT_EQ(notices.shown(), NoticeLines{});
  EXPECT_EQ(notices.exit_report(), std::vector<std::string>{"2 saves of the match file failed"});
}

bool comes_to_show(const HostNotices& notices, const std::string& source, const std::string& text) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (notices.live(source) == text) return true;
    std::this_thread::sleep_for(HostNotices::watch_period / 4);
  }
  return false;
}

// A condition counted where no notice may be set (the tick, a thread out of memory) reaches the
// notice line through the watch, and leaves it when it is over.
TEST(HostNotices, AWatchedConditionIsRaisedAndClearedAsItComesAndGoes) {
  HostNotices notices;
  std::atomic<int> failures{0};
  std::atomic<bool> memory_short{false};
  notices.watch("port", [&]() -> std::string {
    if (memory_short.exchange(false)) throw std::bad_alloc();
    return failures == 0 ? "" : "port: " + std::to_string(failures.load()) + " accesses failed";
  });
  failures = 3;
  EXPECT_TRUE(comes_to_show(notices, "port", "port: 3 accesses failed"));
  memory_short = true;  // one pass cannot make its answer: the next one does
  failures = 4;
  EXPECT_TRUE(comes_to_show(notices, "port", "port: 4 accesses failed"));
  failures = 0;
  EXPECT_TRUE(comes_to_show(notices, "port", ""));

  notices.stop_watching();
  failures = 9;
  std::this_thread::sleep_for(HostNotices::watch_period * 2);
  EXPECT_EQ(notices.live("port"), "");
}

// A failure at the start is on view for the whole run as a live notice, not only as a note that
// finds no row at 80 x 25, and is reported again after the end.
TEST(HostNotices, AFailureAtTheStartIsLiveAndReportedAfterTheEnd) {
  HostNotices notices;
  notices.failed("web", "web view: cannot listen on 127.0.0.1:8080: Address already in use");
  const NoticeLines shown = notices.shown();
  EXPECT_TRUE(shown.notes.empty());
  EXPECT_EQ(shown.live, Lines{"web view: cannot listen on 127.0.0.1:8080: Address already in use"});
  EXPECT_EQ(notices.exit_report(),
            Lines{"web view: cannot listen on 127.0.0.1:8080: Address already in use"});
}

// The board's mode is watched as a live notice is, and kept apart from the live notices.
TEST(HostNotices, TheBoardsModeIsWatchedApartFromTheLiveNotices) {
  HostNotices notices;
  std::atomic<bool> time_of_day{false};
  notices.watch_mode([&]() -> std::string { return time_of_day ? "time of day" : ""; });
  time_of_day = true;
  bool shown = false;
  for (int attempt = 0; attempt < 100 && !shown; ++attempt) {
    shown = notices.shown().mode == "time of day";
    std::this_thread::sleep_for(HostNotices::watch_period / 4);
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(notices.shown().live.empty());
  time_of_day = false;
  for (int attempt = 0; attempt < 100 && shown; ++attempt) {
    shown = !notices.shown().mode.empty();
    std::this_thread::sleep_for(HostNotices::watch_period / 4);
  }
  EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace sb
