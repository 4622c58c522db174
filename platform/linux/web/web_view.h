#pragma once
// The audience view: a read-only HTTP server beside the running program. It serves the page
// that draws the board, the board and the match record as JSON, and every latched frame as a
// Server-Sent Event. It only reads the snapshot channel: nothing it receives reaches the match,
// and its threads never run in the tick.
//
// Two threads, whatever the number of browsers: one polls every connection (epoll) and answers
// them, one formats each frame once and queues it for every viewer. Every resource a client can
// make it spend is bounded: connections in all and per address, the time and the memory a
// request may take to arrive, the events queued for a viewer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "support/tick_snapshot.h"
#include "web/frame_feed.h"
#include "web/web_documents.h"

namespace sb::web {

struct ServerLimits {
  // Connections at once; never more than the descriptor limit less the program's reserve (see
  // connection_budget.h). A connection past the limit is closed as soon as it is accepted.
  std::size_t max_connections = 1024;
  std::size_t max_per_address = 32;
  // From the connection's opening to the request's last header, however slowly it comes.
  std::chrono::milliseconds request_deadline{5000};
  // A connection on which nothing moves for this long is closed (a browser that stopped reading).
  unsigned idle_timeout_seconds = 10;
  // The request line and every header together, checked while they arrive: past it the request
  // is answered 414 (still in the request line) or 431 (in the headers) and the connection closed.
  std::size_t request_memory = 16 * 1024;
  // Connections the kernel holds until the server accepts them: a hall's screens reconnecting
  // together after the program restarts.
  int listen_backlog = 1024;
};

struct WebConfig {
  std::string host = "127.0.0.1";  // an IPv4 or IPv6 address, or "localhost"
  uint16_t port = 0;               // 0: any free port (see WebView::port)
  FeedLimits limits;
  ServerLimits server;
  // Called once, on a thread of the view, when the view has stopped itself because it could not
  // allocate; the text says so, for the operator.
  std::function<void(const std::string&)> on_failure;
};

struct ConnectionFigures {
  uint64_t open = 0;          // connections held now
  uint64_t limit = 0;         // the most it may hold
  uint64_t requests_cut = 0;  // connections cut for a request not complete in time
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
  // Ends every stream (each gets what it can take at once, the program's last frame included)
  // and the server; closes every connection. Never waits for a client.
  void stop();

  // The port being listened on, once started.
  uint16_t port() const;
  FeedFigures figures() const;
  ConnectionFigures connections() const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

// "127.0.0.1:8080", or "[::1]:8080" for an IPv6 address.
std::string address_text(const std::string& host, uint16_t port);

}  // namespace sb::web
