#pragma once
// A client of the view's event stream for the tests and the measuring programs: one blocking
// connection that sends GET /events as given and hands on each event as it arrives. Reads
// chunked and close-delimited bodies alike; binds a source address first when asked, so that
// many clients can come from distinct loopback addresses (127.0.0.0/8).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace sb::web::client {

struct StreamRequest {
  std::string host = "127.0.0.1";  // a numeric IPv4 or IPv6 address
  uint16_t port = 0;
  std::string source;  // the local address to connect from; empty: any
  std::string http_version = "HTTP/1.1";
  std::chrono::milliseconds read_timeout{5000};  // nothing arriving this long ends the read
};

struct StreamEvent {
  uint64_t id = 0;   // the "id:" line, 0 when there is none
  std::string data;  // the "data:" line's text
};

enum class StreamEnd : uint8_t {
  ended,      // the server ended the response: the closing chunk, or the connection closed
  stopped,    // on_event returned false
  timed_out,  // nothing arrived for read_timeout
  broken,     // no connection, a reset, or a malformed response
};

struct StreamResult {
  int status = 0;        // of the response's head, 0 when none came
  bool chunked = false;  // the body came in chunks
  StreamEnd end = StreamEnd::broken;
};

// Connects, asks for /events and calls on_event for every event (comments and the retry line
// are skipped) until the stream ends; on_event returns false to stop reading. on_head, when
// given, is called once the response's head has arrived.
StreamResult read_event_stream(const StreamRequest& request,
                               const std::function<bool(const StreamEvent&)>& on_event,
                               const std::function<void(int status)>& on_head = {});

}  // namespace sb::web::client
