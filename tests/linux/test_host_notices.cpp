#include "host_notices.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

TEST(HostNotices, LiveNoticesFollowNotesInTheOrderFirstRaisedAndAreReplacedOrClearedBySource) {
  HostNotices notices;
  notices.note("web view: http://127.0.0.1:8080/");
  notices.set("resume", "match file: save failed");
  notices.set("feed", "feed: broker unreachable");
  notices.set("resume", "match file: save failed again");
  EXPECT_EQ(notices.lines(),
            (std::vector<std::string>{"web view: http://127.0.0.1:8080/",
                                      "match file: save failed again",
                                      "feed: broker unreachable"}));
  EXPECT_EQ(notices.live("resume"), "match file: save failed again");

  notices.clear("resume");
  EXPECT_EQ(notices.lines(), (std::vector<std::string>{"web view: http://127.0.0.1:8080/",
                                                       "feed: broker unreachable"}));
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
}

TEST(HostNotices, TheExitReportIsKeptApartFromWhatIsOnView) {
  HostNotices notices;
  notices.report_at_exit("2 saves of the match file failed");
  EXPECT_TRUE(notices.lines().empty());
  EXPECT_EQ(notices.exit_report(), std::vector<std::string>{"2 saves of the match file failed"});
}

}  // namespace
}  // namespace sb
