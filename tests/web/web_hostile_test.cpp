// Clients that try to make the view spend what it must not: a request that never ends, a head
// without end, ranges that multiply a file, more connections than the program can hold, and
// connections left open when the program ends. Each must cost a bounded amount and leave honest
// viewers served.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "web_view_fixture.h"

namespace sb::web {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Sends `request` one byte every `interval` (all of it at once when interval is zero) after
// waiting `pause`, and keeps the connection; true when the server closed it within `within`.
struct Trickle {
  const char* what;
  std::string request;
  std::chrono::milliseconds pause;
  std::chrono::milliseconds interval;
  bool cut;  // the server must close it unanswered at the deadline
};

TEST_F(WebViewFixture, ARequestNotWholeByItsDeadlineIsCutHoweverSlowlyItComes) {
  ServerLimits server;
  server.request_deadline = 300ms;
  start({}, server);
  const std::string whole = "GET /board.json HTTP/1.1\r\nHost: t\r\n\r\n";
  const Trickle cases[] = {
      {"nothing sent, as a preconnect left idle", "", 0ms, 0ms, true},
      {"a header byte every 20 ms", "GET / HTTP/1.1\r\nHost: t\r\nX-Slow: " + std::string(200, 'a'),
       0ms, 20ms, true},
      {"a request line without its end", "GET /board.json HTT", 0ms, 0ms, true},
      {"a whole request after a pause within the deadline", whole, 150ms, 0ms, false},
      {"a whole request a byte every 2 ms", whole, 0ms, 2ms, false},
  };
  uint64_t cut = 0;
  for (const Trickle& c : cases) {
    const int fd = wire::open_from(view_->port(), "127.0.0.2");
    ASSERT_GE(fd, 0) << c.what;
    const auto opened = Clock::now();
    std::this_thread::sleep_for(c.pause);
    std::string answer;
    bool closed = false;
    for (std::size_t sent = 0; sent < c.request.size() && !closed;) {
      const std::size_t part = c.interval.count() == 0 ? c.request.size() - sent : 1;
      if (send(fd, c.request.data() + sent, part, MSG_NOSIGNAL) <= 0) closed = true;
      sent += part;
      if (c.interval.count() > 0) std::this_thread::sleep_for(c.interval);
    }
    char buffer[4096];
    while (!closed && Clock::now() - opened < 3s) {
      const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(got));
    }
    const auto lasted = Clock::now() - opened;
    close(fd);
    if (c.cut) {
      ++cut;
      EXPECT_EQ(answer, "") << c.what;
      EXPECT_GE(lasted, 250ms) << c.what;
      EXPECT_LT(lasted, 2s) << c.what;
    } else {
      EXPECT_EQ(wire::status_of(answer), 200) << c.what << "\n" << answer;
    }
  }
  EXPECT_EQ(view_->connections().requests_cut, cut);
  wait_for([&] { return view_->connections().open == 0; });
  EXPECT_EQ(view_->connections().open, 0u);
}

// However much a client sends, the server holds no more of it than its request memory, answers
// once that is full and closes.
TEST_F(WebViewFixture, AHeadTooLargeIsRefusedWhileItArrives) {
  start();
  struct AHeadTooLargeIsRefusedWhileItArrivesCase {
    const char* what;
    std::string head;
    std::string filler;
    int status;
  };
  const AHeadTooLargeIsRefusedWhileItArrivesCase cases[] = {
      {"one endless header", "GET / HTTP/1.1\r\nHost: t\r\nX-Long: ", std::string(4096, 'a'), 431},
      {"endless small headers", "GET / HTTP/1.1\r\n", "X: y\r\n", 431},
      {"an endless request line", "GET /", std::string(4096, 'a'), 414},
  };
  constexpr uint64_t most = 64ull << 20;
  for (const AHeadTooLargeIsRefusedWhileItArrivesCase& c : cases) {
    const wire::Flood flood = wire::flood(view_->port(), c.head, c.filler, most);
    EXPECT_TRUE(flood.closed) << c.what;
    EXPECT_LT(flood.sent, most / 4) << c.what;
    EXPECT_EQ(wire::status_of(flood.response), c.status) << c.what << "\n" << flood.response;
  }
  EXPECT_EQ(wire::status_of(get("/board.json")), 200);
}

// Overlapping or many ranges would multiply a file; every request gets the file once.
TEST_F(WebViewFixture, RangeRequestsGetTheWholeFileOnce) {
  start();
  const std::string plain = wire::body_of(get("/board.js"));
  ASSERT_FALSE(plain.empty());
  std::string overlapping = "bytes=0-";
  while (overlapping.size() < 8000) overlapping += ",0-";
  for (const std::string& range : {std::string("bytes=0-9"), overlapping}) {
    const std::string response = wire::exchange(
        view_->port(), "GET /board.js HTTP/1.1\r\nHost: t\r\nRange: " + range + "\r\n\r\n");
    EXPECT_EQ(wire::status_of(response), 200) << range.substr(0, 20);
    EXPECT_NE(response.find("Accept-Ranges: none"), std::string::npos);
    EXPECT_EQ(wire::body_of(response), plain) << range.substr(0, 20);
  }
}

// A connection past the limit of its address is closed as soon as it is accepted. Past the limit
// in all, the oldest connection that has not sent a whole request gives way to the newest, so
// that a new request is answered at once however many idle or slow connections are held.
TEST_F(WebViewFixture, ConnectionsPastTheLimitsAreClosedOrGiveWayAndANewRequestIsAnswered) {
  ServerLimits server;
  server.max_per_address = 4;
  server.max_connections = 10;
  start({}, server);
  struct Wave {
    const char* address;
    int tries;
    int kept;
  };
  const Wave waves[] = {{"127.0.0.2", 6, 4}, {"127.0.0.3", 4, 4}, {"127.0.0.4", 4, 4}};
  std::vector<int> held;
  for (const Wave& wave : waves) {
    int kept = 0;
    for (int i = 0; i < wave.tries; ++i) {
      const int fd = wire::open_from(view_->port(), wave.address);
      ASSERT_GE(fd, 0);
      if (wire::closed_by_server(fd, 100ms)) {
        close(fd);
      } else {
        held.push_back(fd);
        ++kept;
      }
    }
    EXPECT_EQ(kept, wave.kept) << wave.address;
  }
  EXPECT_LE(view_->connections().open, 10u);
  // The oldest that gave way were 127.0.0.2's: closed by the server.
  int gave_way = 0;
  for (int fd : held) gave_way += wire::closed_by_server(fd, 0ms) ? 1 : 0;
  EXPECT_GE(gave_way, 2);
  const auto asked = std::chrono::steady_clock::now();
  const std::string response =
      wire::exchange(view_->port(), "GET /board.json HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
  EXPECT_EQ(wire::status_of(response), 200);
  for (int fd : held) close(fd);
}

// The program's end closes every connection, honest or not, without waiting for any of them;
// an honest viewer still gets the last frame first.
TEST_F(WebViewFixture, StoppingNeverWaitsForAClient) {
  start({}, ServerLimits{});
  std::vector<int> hostile;
  for (int i = 0; i < 10; ++i) hostile.push_back(wire::open_from(view_->port(), "127.0.0.2"));
  for (int i = 0; i < 10; ++i) {
    const int fd = wire::open_from(view_->port(), "127.0.0.3");
    const std::string partial = "GET / HTTP/1.1\r\nX-Slow: a";
    send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);
    hostile.push_back(fd);
  }
  for (int i = 0; i < 2; ++i) {
    hostile.push_back(
        wire::send_and_stall(view_->port(), "GET /events HTTP/1.1\r\nHost: t\r\n\r\n"));
  }
  std::atomic<bool> connected = false;
  Stream honest;
  std::thread reader([&] { honest = read_stream(view_->port(), connected); });
  wait_for([&] { return connected && view_->figures().viewers == 3; });
  ASSERT_EQ(view_->figures().viewers, 3u);
  for (int frame = 1; frame <= 200; ++frame) channel_.publish(match_at(frame));
  channel_.publish(match_at(0, true));
  const auto stopping = Clock::now();
  view_->stop();
  const auto stopped = Clock::now() - stopping;
  EXPECT_LT(stopped, 500ms);
  reader.join();
  EXPECT_TRUE(honest.ended_by_server);
  ASSERT_FALSE(honest.ids.empty());
  EXPECT_EQ(honest.ids.back(), channel_.latest().version);
  for (int fd : hostile) {
    EXPECT_TRUE(wire::closed_by_server(fd, 1s));
    close(fd);
  }
}

}  // namespace
}  // namespace sb::web
