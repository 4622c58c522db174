#pragma once
// A web view on a loopback port of its own, fed from a snapshot channel the test publishes on,
// and the client side the server tests share: requests, event streams, waiting.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "event_stream_client.h"
#include "raw_http.h"
#include "web/web_view.h"

namespace sb::web {

inline const ProgramFacts countup_facts{
    "countup-console", 12, {"minutes", "seconds", "home_score"}};

inline TickSnapshot match_at(int32_t home_score, bool ended = false) {
  TickSnapshot snapshot;
  snapshot.positions = 12;
  snapshot.displayed.fill(0xB7);
  snapshot.field_count = 3;
  snapshot.fields = {};
  snapshot.fields[0] = 4;
  snapshot.fields[1] = 7;
  snapshot.fields[2] = home_score;
  snapshot.ended = ended;
  return snapshot;
}

inline WebConfig loopback_config(FeedLimits limits = {}, ServerLimits server = {}) {
  WebConfig config;
  config.limits = limits;
  config.server = server;
  return config;
}

class WebViewFixture : public ::testing::Test {
 protected:
  void start(FeedLimits limits = {}, ServerLimits server = {}) {
    view_ = std::make_unique<WebView>(channel_, countup_facts, loopback_config(limits, server));
    std::string error;
    ASSERT_TRUE(view_->start(error)) << error;
    ASSERT_NE(view_->port(), 0);
  }

  std::string get(const std::string& target) {
    return wire::exchange(view_->port(),
                          "GET " + target + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
  }

  SnapshotChannel channel_;
  std::unique_ptr<WebView> view_;
};

struct Stream {
  std::vector<uint64_t> ids;     // the event ids in the order they came
  bool ended_by_server = false;  // the server ended the stream, rather than a client timeout
  bool chunked = false;          // the stream came in chunks
};

// Reads /events until the stream ends; last_id, when given, follows the latest event.
inline Stream read_stream(uint16_t port, std::atomic<bool>& connected,
                          std::atomic<uint64_t>* last_id = nullptr,
                          const std::string& http_version = "HTTP/1.1") {
  client::StreamRequest request;
  request.port = port;
  request.http_version = http_version;
  Stream stream;
  const client::StreamResult result = client::read_event_stream(
      request,
      [&](const client::StreamEvent& event) {
        stream.ids.push_back(event.id);
        if (last_id != nullptr) *last_id = event.id;
        return true;
      },
      [&](int) { connected = true; });
  stream.ended_by_server = result.status == 200 && result.end == client::StreamEnd::ended;
  stream.chunked = result.chunked;
  return stream;
}

inline void wait_for(const std::function<bool()>& done,
                     std::chrono::milliseconds within = std::chrono::seconds(5)) {
  const auto give_up = std::chrono::steady_clock::now() + within;
  while (!done() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

inline std::vector<uint64_t> ids_from_1_to(uint64_t last) {
  std::vector<uint64_t> ids;
  for (uint64_t id = 1; id <= last; ++id) ids.push_back(id);
  return ids;
}

}  // namespace sb::web
