// The view when an allocation fails on one of its threads: it stops itself, says so once, and
// the snapshot channel (the tick's side) goes on as before. This program replaces the global
// operator new so that the next allocation of a thread of the view can be made to fail.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "raw_http.h"
#include "web_view_fixture.h"

namespace {

std::atomic<int> failures_left{0};
// The test's own threads allocate freely; only the view's threads see the failures.
thread_local bool exempt = false;

}  // namespace

namespace {

void* allocate(std::size_t size) {
  if (!exempt && failures_left.load() > 0 && failures_left.fetch_sub(1) > 0) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace sb::web {
namespace {

using namespace std::chrono_literals;

struct Shortage {
  const char* where;
  // What makes a thread of the view allocate once the next allocation is set to fail.
  void (*provoke)(SnapshotChannel& channel, uint16_t port);
};

const Shortage shortages[] = {
    {"the feed formatting a frame",
     [](SnapshotChannel& channel, uint16_t) { channel.publish(match_at(2)); }},
    {"the server answering a request",
     [](SnapshotChannel&, uint16_t port) {
       wire::exchange(port, "GET /match.json HTTP/1.1\r\nHost: t\r\n\r\n", 1s);
     }},
};

void PrintTo(const Shortage& shortage, std::ostream* out) { *out << shortage.where; }

class WebOutOfMemory : public ::testing::TestWithParam<Shortage> {};

TEST_P(WebOutOfMemory, TheViewStopsItselfSaysSoAndTheChannelGoesOn) {
  exempt = true;
  SnapshotChannel channel;
  std::mutex mutex;
  std::string said;
  int told = 0;
  WebConfig config;
  config.on_failure = [&](const std::string& text) {
    std::lock_guard<std::mutex> guard(mutex);
    said = text;
    ++told;
  };
  WebView view(channel, countup_facts, config);
  std::string error;
  ASSERT_TRUE(view.start(error)) << error;
  channel.publish(match_at(1));

  std::atomic<bool> connected = false;
  Stream stream;
  std::thread reader([&] {
    exempt = true;
    stream = read_stream(view.port(), connected);
  });
  wait_for([&] { return connected && view.figures().frames == 1; });
  ASSERT_EQ(view.figures().frames, 1u);

  failures_left = 1;
  GetParam().provoke(channel, view.port());
  wait_for([&] {
    std::lock_guard<std::mutex> guard(mutex);
    return told > 0;
  });
  reader.join();
  {
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(told, 1) << GetParam().where;
    EXPECT_NE(said.find("out of memory"), std::string::npos) << said;
    EXPECT_NE(said.find("the match goes on"), std::string::npos) << said;
  }
  EXPECT_FALSE(stream.ids.empty());
  EXPECT_EQ(wire::open_from(view.port()), -1) << "the view no longer listens";
  EXPECT_EQ(view.connections().open, 0u);
  // The tick's side is untouched: publishing goes on and nobody waits for the view.
  for (int32_t score = 3; score < 10; ++score) channel.publish(match_at(score));
  EXPECT_EQ(channel.latest().fields[2], 9);
  view.stop();
}

INSTANTIATE_TEST_SUITE_P(Shortages, WebOutOfMemory, ::testing::ValuesIn(shortages),
                         [](const ::testing::TestParamInfo<Shortage>& shortage) {
                           return shortage.index == 0 ? "Feed" : "Server";
                         });

}  // namespace
}  // namespace sb::web
