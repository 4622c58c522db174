// The server as browsers and ill-formed requests find it: the pages and documents, refusals
// that change nothing, every frame on every stream, the limits on viewers, and the addresses
// it cannot use.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "event_stream_client.h"
#include "loopback_port.h"
#include "web_view_fixture.h"

namespace sb::web {
namespace {

using namespace std::chrono_literals;
using wire::body_of;
using wire::exchange;
using wire::status_of;

TEST_F(WebViewFixture, ServesThePageAndTheDocuments) {
  channel_.publish(match_at(8));
  start();
  struct ServesThePageAndTheDocumentsCase {
    const char* target;
    const char* type;
    const char* contains;
  };
  const ServesThePageAndTheDocumentsCase cases[] = {
      {"/", "text/html", "<svg"},
      {"/?transparent=1", "text/html", "<svg"},
      {"/board.js", "text/javascript", "EventSource"},
      {"/board.css", "text/css", ".segment"},
      {"/board.json", "application/json", "\"layout\""},
      {"/match.json", "application/json", "\"home_score\":8"},
  };
  for (const ServesThePageAndTheDocumentsCase& c : cases) {
    const std::string response = get(c.target);
    EXPECT_EQ(status_of(response), 200) << c.target;
    EXPECT_NE(response.find(std::string("Content-Type: ") + c.type), std::string::npos) << c.target;
    EXPECT_NE(body_of(response).find(c.contains), std::string::npos) << c.target;
  }
}

// Requests that must be answered with an error, and must change nothing.
struct BadRequest {
  const char* what;
  std::string request;
  int status;
};

std::vector<BadRequest> bad_requests() {
  const std::string end = "Host: t\r\nConnection: close\r\n\r\n";
  return {
      {"unknown path", "GET /nothing-here HTTP/1.1\r\n" + end, 404},
      {"path out of the tree", "GET /../../etc/passwd HTTP/1.1\r\n" + end, 404},
      {"file beside a real one", "GET /board.json.bak HTTP/1.1\r\n" + end, 404},
      {"POST", "POST /match.json HTTP/1.1\r\nContent-Length: 15\r\n" + end + "home_score=99\r\n",
       405},
      {"PUT", "PUT /board.json HTTP/1.1\r\nContent-Length: 2\r\n" + end + "{}", 405},
      {"DELETE", "DELETE /match.json HTTP/1.1\r\n" + end, 405},
      {"PATCH", "PATCH / HTTP/1.1\r\nContent-Length: 2\r\n" + end + "{}", 405},
      {"OPTIONS", "OPTIONS / HTTP/1.1\r\n" + end, 405},
      {"POST to the stream", "POST /events HTTP/1.1\r\nContent-Length: 0\r\n" + end, 405},
      {"made-up method", "SCORE / HTTP/1.1\r\n" + end, 405},
      {"not HTTP at all", "hello there\r\n\r\n", 400},
      {"header line too long", "GET / HTTP/1.1\r\nX-Long: " + std::string(9000, 'a') + "\r\n" + end,
       431},
      {"target too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + end, 414},
      {"GET with a body", "GET /match.json HTTP/1.1\r\nContent-Length: 4\r\n" + end + "abcd", 400},
      {"GET with a chunked body",
       "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n" + end + "4\r\nabcd\r\n0\r\n\r\n", 400},
  };
}

TEST_F(WebViewFixture, BadRequestsAreRefusedAndChangeNothing) {
  channel_.publish(match_at(8));
  start();
  const TickSnapshot before = channel_.latest();
  const std::string match_before = body_of(get("/match.json"));
  for (const BadRequest& bad : bad_requests()) {
    const std::string response = exchange(view_->port(), bad.request);
    EXPECT_EQ(status_of(response), bad.status) << bad.what << "\n" << response.substr(0, 200);
  }
  const std::string refused = exchange(view_->port(), bad_requests()[3].request);
  EXPECT_NE(refused.find("Allow: GET, HEAD"), std::string::npos) << refused;

  const TickSnapshot after = channel_.latest();
  EXPECT_EQ(after.version, before.version);
  EXPECT_EQ(after.fields, before.fields);
  EXPECT_EQ(after.displayed, before.displayed);
  EXPECT_EQ(body_of(get("/match.json")), match_before);
}

TEST_F(WebViewFixture, HeadAnswersWithoutABody) {
  start();
  for (const char* target : {"/", "/board.json", "/events"}) {
    const std::string response =
        exchange(view_->port(), std::string("HEAD ") + target +
                                    " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(status_of(response), 200) << target;
    EXPECT_EQ(body_of(response), "") << target;
  }
}

TEST_F(WebViewFixture, EachStreamCarriesEveryFrameUntilTheProgramEnds) {
  start();
  constexpr int streams = 3;
  std::atomic<bool> connected[streams] = {};
  Stream received[streams];
  std::vector<std::thread> readers;
  for (int i = 0; i < streams; ++i) {
    readers.emplace_back([&, i] { received[i] = read_stream(view_->port(), connected[i]); });
  }
  // The stream says "retry" as soon as it opens, so every reader is in before the first frame.
  for (auto& flag : connected) wait_for([&] { return flag.load(); });
  constexpr uint64_t frames = 40;
  for (uint64_t frame = 1; frame <= frames; ++frame) {
    channel_.publish(match_at(static_cast<int32_t>(frame), frame == frames));
    wait_for([&] { return view_->figures().frames == frame; });
  }
  for (auto& reader : readers) reader.join();
  std::vector<uint64_t> every_frame;
  for (uint64_t id = 1; id <= frames; ++id) every_frame.push_back(id);
  for (const Stream& stream : received) {
    EXPECT_EQ(stream.ids, every_frame);
    EXPECT_TRUE(stream.ended_by_server);
  }
}

// An HTTP/1.0 client cannot read chunks: its stream is the body up to the connection's close.
TEST_F(WebViewFixture, StreamsComeInChunksToHttp11AndUntilTheCloseToHttp10) {
  start();
  struct StreamsComeInChunksToHttp11AndUntilTheCloseToHttp10Case {
    const char* version;
    bool chunked;
  };
  const StreamsComeInChunksToHttp11AndUntilTheCloseToHttp10Case cases[] = {{"HTTP/1.1", true},
                                                                           {"HTTP/1.0", false}};
  std::atomic<bool> connected[2] = {};
  Stream received[2];
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i) {
    readers.emplace_back([&, i] {
      received[i] = read_stream(view_->port(), connected[i], nullptr, cases[i].version);
    });
  }
  for (auto& flag : connected) wait_for([&] { return flag.load(); });
  channel_.publish(match_at(1));
  wait_for([&] { return view_->figures().frames == 1; });
  channel_.publish(match_at(2, true));
  for (auto& reader : readers) reader.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(received[i].chunked, cases[i].chunked) << cases[i].version;
    EXPECT_EQ(received[i].ids, ids_from_1_to(2)) << cases[i].version;
    EXPECT_TRUE(received[i].ended_by_server) << cases[i].version;
  }
}

TEST_F(WebViewFixture, ABrowserThatStopsReadingIsDroppedWhileTheOthersGetEveryFrame) {
  start({8, 16});
  std::atomic<bool> connected = false;
  std::atomic<uint64_t> last_id = 0;
  Stream reading;
  std::thread reader([&] { reading = read_stream(view_->port(), connected, &last_id); });
  const int stalled =
      wire::send_and_stall(view_->port(), "GET /events HTTP/1.1\r\nHost: t\r\n\r\n");
  ASSERT_GE(stalled, 0);
  wait_for([&] { return connected && view_->figures().viewers == 2; });
  ASSERT_EQ(view_->figures().viewers, 2u);

  // Frames go out one at a time, each once the reading browser has it, until the stalled
  // browser's socket and then its queue are full. The bound is far above what that takes.
  uint64_t frame = 0;
  while (view_->figures().viewers_dropped == 0 && frame < 20000) {
    channel_.publish(match_at(static_cast<int32_t>(++frame % 100)));
    wait_for([&] { return last_id == frame; });
    ASSERT_EQ(last_id, frame);
  }
  EXPECT_EQ(view_->figures().viewers_dropped, 1u);
  channel_.publish(match_at(0, true));
  reader.join();
  close(stalled);
  std::vector<uint64_t> every_frame;
  for (uint64_t id = 1; id <= frame + 1; ++id) every_frame.push_back(id);
  EXPECT_EQ(reading.ids, every_frame);
}

// A viewer from a source address, on a thread of its own: whether its stream opened, the
// frames it got, whether the server ended it.
struct SourcedViewer {
  std::atomic<bool> connected = false;
  std::atomic<uint64_t> last_id = 0;
  std::atomic<bool> ended = false;
  std::thread reader;
  void start(uint16_t port, const std::string& source) {
    reader = std::thread([this, port, source] {
      client::StreamRequest request;
      request.port = port;
      request.source = source;
      client::read_event_stream(
          request,
          [this](const client::StreamEvent& event) {
            last_id = event.id;
            return true;
          },
          [this](int status) { connected = status == 200; });
      ended = true;
    });
  }
};

// The viewers' places all taken, from few addresses (32 each would keep every new viewer dark
// for ever): a new viewer takes the place of the oldest stream of the address that holds the
// most, so that it gets the frames at once, and the viewers of other addresses keep theirs.
TEST_F(WebViewFixture, AViewerPastTheLimitTakesThePlaceOfTheAddressThatHoldsTheMost) {
  start({4, 16});
  const char* sources[] = {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3"};
  SourcedViewer held[4];
  for (int i = 0; i < 4; ++i) {
    held[i].start(view_->port(), sources[i]);
    wait_for([&] { return held[i].connected.load(); });
  }
  SourcedViewer newcomer;
  newcomer.start(view_->port(), "127.0.0.4");
  wait_for([&] { return newcomer.connected.load(); });
  EXPECT_TRUE(newcomer.connected) << "a new viewer is served";
  wait_for([&] { return held[0].ended.load(); });
  EXPECT_TRUE(held[0].ended) << "the oldest stream of 127.0.0.2 gave way";
  channel_.publish(match_at(1));
  wait_for([&] { return newcomer.last_id == 1 && held[3].last_id == 1; });
  EXPECT_EQ(newcomer.last_id, 1u);
  EXPECT_EQ(held[3].last_id, 1u) << "127.0.0.3's only stream goes on";
  EXPECT_EQ(held[1].last_id, 1u);
  EXPECT_EQ(view_->figures().viewers_given_way, 1u);
  channel_.publish(match_at(2, true));
  for (auto& viewer : held) viewer.reader.join();
  newcomer.reader.join();
}

TEST_F(WebViewFixture, StoppingEndsOpenStreamsAfterTheLastSnapshot) {
  start();
  std::atomic<bool> connected = false;
  Stream stream;
  std::thread reader([&] { stream = read_stream(view_->port(), connected); });
  wait_for([&] { return connected.load(); });
  channel_.publish(match_at(1));
  channel_.publish(match_at(1, true));  // as the host does at the end, right before stopping
  view_->stop();
  reader.join();
  EXPECT_TRUE(stream.ended_by_server);
  ASSERT_FALSE(stream.ids.empty());
  EXPECT_EQ(stream.ids.back(), channel_.latest().version);
}

TEST(WebViewStart, AnAddressThatCannotBeUsedIsRefusedWithItsReason) {
  LoopbackPort held;
  SnapshotChannel first_channel;
  WebView first(first_channel, countup_facts, loopback_config());
  std::string first_error;
  ASSERT_TRUE(first.start(first_error)) << first_error;
  struct AnAddressThatCannotBeUsedIsRefusedWithItsReasonCase {
    std::string host;
    uint16_t port;
    std::string reason;
  };
  const AnAddressThatCannotBeUsedIsRefusedWithItsReasonCase cases[] = {
      {"127.0.0.1", held.port(), "in use"},
      {"127.0.0.1", first.port(), "in use"},            // a second program with the same --web
      {"192.0.2.1", 8080, "assign requested address"},  // an address of no interface here
      {"not an address", 8080, "cannot listen on not an address:8080"},
      {"999.1.2.3", 8080, "999.1.2.3:8080"},
  };
  for (const AnAddressThatCannotBeUsedIsRefusedWithItsReasonCase& c : cases) {
    SnapshotChannel channel;
    WebConfig config;
    config.host = c.host;
    config.port = c.port;
    WebView view(channel, countup_facts, config);
    std::string error;
    EXPECT_FALSE(view.start(error)) << c.host;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find("runs without it"), std::string::npos) << error;
  }
}

TEST(WebViewStart, AnIpv6AddressIsServed) {
  SnapshotChannel channel;
  WebConfig config;
  config.host = "::1";
  WebView view(channel, countup_facts, config);
  std::string error;
  if (!view.start(error)) GTEST_SKIP() << "no IPv6 loopback here: " << error;
  channel.publish(match_at(3));
  client::StreamRequest request;
  request.host = "::1";
  request.port = view.port();
  uint64_t first = 0;
  const client::StreamResult result =
      client::read_event_stream(request, [&](const client::StreamEvent& event) {
        first = event.id;
        return false;
      });
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(first, 1u);
}

TEST(WebViewStart, AddressesAreWrittenAsAUserTypesThem) {
  EXPECT_EQ(address_text("127.0.0.1", 8080), "127.0.0.1:8080");
  EXPECT_EQ(address_text("::1", 80), "[::1]:80");
}

}  // namespace
}  // namespace sb::web
