#pragma once
// The audience view: a read-only HTTP server beside the running program. It serves the page
// that draws the board, the board and the match record as JSON, and every latched frame as a
// Server-Sent Event. It only reads the snapshot channel: nothing it receives reaches the match,
// and its threads never run in the tick.

#include <cstdint>
#include <memory>
#include <string>

#include "tick_snapshot.h"
#include "web/frame_feed.h"
#include "web/web_documents.h"

namespace sb::web {

struct WebConfig {
  std::string host = "127.0.0.1";  // an IPv4 or IPv6 address, or "localhost"
  uint16_t port = 0;               // 0: any free port (see WebView::port)
  FeedLimits limits;
};

class WebView {
 public:
  WebView(SnapshotChannel& channel, ProgramFacts facts, WebConfig config);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Binds the address and starts serving on threads of its own. On failure returns false and a
  // one-line message saying which address could not be used and why; nothing keeps running.
  bool start(std::string& error);
  // Ends every stream and the server; waits for its threads.
  void stop();

  // The port being listened on, once started.
  uint16_t port() const;
  FeedFigures figures() const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

// "127.0.0.1:8080", or "[::1]:8080" for an IPv6 address.
std::string address_text(const std::string& host, uint16_t port);

}  // namespace sb::web
