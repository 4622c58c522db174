#include "web/frame_feed.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "web/connection_budget.h"

namespace sb::web {
namespace {

using namespace std::chrono_literals;

// A feed on its own channel, with a helper that publishes one snapshot and waits until the feed
// has handed it on, so that no snapshot is replaced before the feed has read it.
class FeedFixture : public ::testing::Test {
 protected:
  void start(FeedLimits limits) {
    feed_ = std::make_unique<FrameFeed>(channel_, ProgramFacts{"lamp-test", 11, {}}, limits);
    feed_->start();
  }

  // Publishes one snapshot; while someone watches, waits until the feed has handed it on, so
  // that no snapshot is replaced before the feed has read it.
  void publish(bool ended = false) {
    TickSnapshot snapshot;
    snapshot.positions = 11;
    snapshot.ended = ended;
    const uint64_t before = feed_->figures().frames;
    const bool watched = feed_->viewer_count() > 0;
    channel_.publish(snapshot);
    if (watched) wait_for_frames(before + 1);
  }

  void wait_for_frames(uint64_t frames) {
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (feed_->figures().frames < frames) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the feed never took the snapshot";
      std::this_thread::sleep_for(1ms);
    }
  }

  // The ids of the events a viewer holds, taken through a small buffer so that events are cut,
  // until it has nothing more; `last` says why it stopped.
  static std::vector<uint64_t> drain(Viewer& viewer, Viewer::Take* last = nullptr) {
    std::string text;
    char buffer[40];
    std::size_t copied = 0;
    Viewer::Take took;
    while ((took = viewer.take(buffer, sizeof buffer, copied)) == Viewer::Take::text) {
      text.append(buffer, copied);
    }
    if (last != nullptr) *last = took;
    std::vector<uint64_t> ids;
    for (std::size_t at = text.find("id: "); at != std::string::npos;
         at = text.find("id: ", at + 1)) {
      ids.push_back(std::stoull(text.substr(at + 4)));
    }
    EXPECT_TRUE(text.empty() || (text.size() >= 2 && text.substr(text.size() - 2) == "\n\n"))
        << "whole events only: " << text;
    return ids;
  }

  static std::vector<uint64_t> range(uint64_t first, uint64_t last) {
    std::vector<uint64_t> ids;
    for (uint64_t id = first; id <= last; ++id) ids.push_back(id);
    return ids;
  }

  SnapshotChannel channel_;
  std::unique_ptr<FrameFeed> feed_;
};

TEST_F(FeedFixture, EveryViewerGetsEveryFrameInOrder) {
  start({8, 32});
  auto first = feed_->subscribe();
  auto second = feed_->subscribe();
  ASSERT_TRUE(first && second);
  for (int i = 0; i < 10; ++i) publish();
  EXPECT_EQ(drain(*first), range(1, 10));
  for (int i = 0; i < 10; ++i) publish();
  EXPECT_EQ(drain(*first), range(11, 20));
  EXPECT_EQ(drain(*second), range(1, 20));
  EXPECT_EQ(feed_->figures().viewers_dropped, 0u);
}

TEST_F(FeedFixture, ANewViewerStartsFromTheLatestFrame) {
  start({8, 16});
  auto first = feed_->subscribe();
  for (int i = 0; i < 3; ++i) publish();
  auto late = feed_->subscribe();
  ASSERT_TRUE(first && late);
  publish();
  EXPECT_EQ(drain(*late), range(3, 4));
}

TEST_F(FeedFixture, NothingIsFormattedWhileNobodyWatchesAndTheFirstViewerGetsTheLatestFrame) {
  start({8, 16});
  for (int i = 0; i < 5; ++i) publish();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(feed_->figures().frames, 0u);
  auto viewer = feed_->subscribe();
  ASSERT_TRUE(viewer);
  wait_for_frames(1);
  publish();
  EXPECT_EQ(drain(*viewer), range(5, 6));
  EXPECT_EQ(feed_->figures().frames_skipped, 0u) << "frames nobody watched are not skipped ones";
}

// The server suspends a viewer's connection when its queue is empty and resumes it when told:
// every sleep is followed by exactly one wake, for a new frame or for the end.
TEST_F(FeedFixture, AViewerThatFoundNothingIsWokenOnceForTheNextFrameAndForTheEnd) {
  struct Counts {
    std::atomic<int> sleeps{0};
    std::atomic<int> wakes{0};
  } counts;
  start({8, 16});
  auto viewer = feed_->subscribe();
  ASSERT_TRUE(viewer);
  viewer->attach({&counts, [](void* c) { ++static_cast<Counts*>(c)->sleeps; },
                  [](void* c) { ++static_cast<Counts*>(c)->wakes; }});
  Viewer::Take last;
  EXPECT_TRUE(drain(*viewer, &last).empty());
  EXPECT_EQ(last, Viewer::Take::nothing);
  EXPECT_EQ(counts.sleeps, 1);
  EXPECT_EQ(counts.wakes, 0);
  publish();
  publish();
  EXPECT_EQ(counts.wakes, 1) << "one wake for the sleep, however many frames follow";
  EXPECT_EQ(drain(*viewer, &last), range(1, 2));
  EXPECT_EQ(counts.sleeps, 2);
  feed_->stop();
  EXPECT_EQ(counts.wakes, 2);
  EXPECT_TRUE(drain(*viewer, &last).empty());
  EXPECT_EQ(last, Viewer::Take::ended);
}

TEST_F(FeedFixture, AViewerThatFallsAQueueBehindIsDroppedAndTheOthersGoOn) {
  const std::size_t capacity = 4;
  start({8, capacity});
  auto stalled = feed_->subscribe();
  auto reading = feed_->subscribe();
  ASSERT_TRUE(stalled && reading);
  std::vector<uint64_t> received;
  for (uint64_t i = 1; i <= 3 * capacity; ++i) {
    publish();
    const auto ids = drain(*reading);
    received.insert(received.end(), ids.begin(), ids.end());
  }
  EXPECT_EQ(received, range(1, 3 * capacity));
  EXPECT_TRUE(stalled->dropped());
  EXPECT_FALSE(reading->dropped());
  Viewer::Take last;
  EXPECT_TRUE(drain(*stalled, &last).empty()) << "a dropped viewer's stale queue is let go";
  EXPECT_EQ(last, Viewer::Take::dropped);
  EXPECT_EQ(feed_->viewer_count(), 1u);
  EXPECT_EQ(feed_->figures().viewers_dropped, 1u);
}

// Past the limit a new viewer is never refused: the oldest viewer of the address group that holds
// the most gives way (its stream ends as a dropped one does); the others keep theirs.
TEST_F(FeedFixture, AViewerPastTheLimitTakesTheOldestPlaceOfTheGroupThatHoldsTheMost) {
  start({3, 4});
  auto first_of_a = feed_->subscribe(7);
  auto second_of_a = feed_->subscribe(7);
  auto only_of_b = feed_->subscribe(9);
  ASSERT_TRUE(first_of_a && second_of_a && only_of_b);
  const auto newcomer = feed_->subscribe(11);
  ASSERT_NE(newcomer, nullptr);
  EXPECT_TRUE(first_of_a->dropped());
  EXPECT_FALSE(second_of_a->dropped());
  EXPECT_FALSE(only_of_b->dropped());
  EXPECT_EQ(feed_->viewer_count(), 3u);
  EXPECT_EQ(feed_->figures().viewers_given_way, 1u);
}

struct GiveWayCase {
  const char* what;
  std::vector<uint64_t> holders;  // oldest first
  uint64_t newcomer;
  std::size_t leaves;
};

TEST(PlaceToGiveWay, TheOldestOfTheGroupThatHoldsTheMostElseTheOldestOfAll) {
  const GiveWayCase cases[] = {
      {"eight addresses of 32: the first of the largest", {1, 1, 2, 2, 2, 3}, 4, 2},
      {"the newcomer's own group holds the most", {1, 2, 2, 3}, 2, 1},
      {"one place each (IPv6 addresses of many prefixes): the oldest of all", {5, 6, 7, 8}, 9, 0},
  };
  for (const GiveWayCase& c : cases) {
    EXPECT_EQ(place_to_give_way(c.holders, c.newcomer), c.leaves) << c.what;
  }
  EXPECT_FALSE(place_to_give_way({}, 1).has_value());
}

sockaddr_in6 ipv6(const char* text) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  inet_pton(AF_INET6, text, &address.sin6_addr);
  return address;
}

// An IPv6 subnet hands its machines any number of addresses: its /64 counts as one client.
TEST(AddressGroup, IPv6CountsByItsSlash64AndIPv4ByItsAddress) {
  const sockaddr_in6 a = ipv6("2001:db8:1:2::1");
  const sockaddr_in6 b = ipv6("2001:db8:1:2:ffff:1234:5678:9abc");
  const sockaddr_in6 other = ipv6("2001:db8:1:3::1");
  const auto group = [](const auto& address) {
    return address_group(reinterpret_cast<const sockaddr*>(&address));
  };
  EXPECT_EQ(group(a), group(b));
  EXPECT_NE(group(a), group(other));
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  inet_pton(AF_INET, "192.0.2.7", &v4.sin_addr);
  const sockaddr_in6 mapped = ipv6("::ffff:192.0.2.7");
  EXPECT_EQ(group(v4), group(mapped));
  sockaddr_in v4_next = v4;
  inet_pton(AF_INET, "192.0.2.8", &v4_next.sin_addr);
  EXPECT_NE(group(v4), group(v4_next));
}

TEST_F(FeedFixture, TheProgramsEndClosesEveryViewerAfterItsLastFrame) {
  start({8, 16});
  auto viewer = feed_->subscribe();
  publish();
  publish(true);
  Viewer::Take last;
  EXPECT_EQ(drain(*viewer, &last), range(1, 2));
  EXPECT_EQ(last, Viewer::Take::ended);
  auto after_end = feed_->subscribe();
  ASSERT_TRUE(after_end);
  EXPECT_EQ(drain(*after_end, &last), range(2, 2)) << "a late viewer still sees the final board";
  EXPECT_EQ(last, Viewer::Take::ended);
  EXPECT_EQ(feed_->viewer_count(), 0u);
}

TEST_F(FeedFixture, StoppingHandsOnTheLastSnapshotBeforeClosing) {
  start({8, 16});
  auto viewer = feed_->subscribe();
  publish();
  TickSnapshot last;
  last.ended = true;
  channel_.publish(last);  // the host's final snapshot, right before it stops the feed
  feed_->stop();
  Viewer::Take next;
  EXPECT_EQ(drain(*viewer, &next), range(1, 2));
  EXPECT_EQ(next, Viewer::Take::ended);
}

TEST_F(FeedFixture, StoppingTheFeedClosesItsViewers) {
  start({8, 16});
  auto viewer = feed_->subscribe();
  Viewer::Take last;
  EXPECT_TRUE(drain(*viewer, &last).empty());
  EXPECT_EQ(last, Viewer::Take::nothing);
  feed_->stop();
  EXPECT_TRUE(drain(*viewer, &last).empty());
  EXPECT_EQ(last, Viewer::Take::ended);
  EXPECT_EQ(feed_->subscribe(), nullptr);
}

}  // namespace
}  // namespace sb::web
