#pragma once
// Sends bytes to a loopback port exactly as given, for requests no well-behaved client would
// make (in the tests and the measuring programs), and reads what comes back: one whole
// response, or what came until the server closed or the time ran out. Connections may come
// from any loopback address (127.0.0.0/8), as clients of distinct machines would.

#include <chrono>
#include <cstdint>
#include <string>

namespace sb::web::wire {

std::string exchange(uint16_t port, const std::string& request,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// Sends the request from `source` ("" for any loopback address) and reads until the server
// closes the connection or the time runs out.
struct Answer {
  std::string response;
  bool closed = false;  // the server closed the connection (rather than the time running out)
};
Answer answer_until_closed(uint16_t port, const std::string& request, const std::string& source,
                           std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// Connects with a small receive buffer, sends the request and never reads: a browser that has
// gone quiet. Returns the socket, to be closed by the caller; -1 when it cannot connect.
int send_and_stall(uint16_t port, const std::string& request);

// A connection from the loopback address `source` ("" for any) on which nothing is sent yet;
// -1 when it cannot connect. Closed by the caller.
int open_from(uint16_t port, const std::string& source = "");

// Waits up to `within` for the server to close the connection, reading and dropping whatever
// it sends; true once it has closed (or reset) it.
bool closed_by_server(int fd, std::chrono::milliseconds within);

// What a client that never stops sending saw: it sends `head`, then `filler` over and over,
// up to `most` bytes in all, reading as it goes, until the server closes the connection.
struct Flood {
  uint64_t sent = 0;     // bytes the kernel took before the server closed
  std::string response;  // what the server answered
  bool closed = false;   // the server closed the connection before `most` was sent
};
Flood flood(uint16_t port, const std::string& head, const std::string& filler, uint64_t most,
            std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// The status code of an HTTP response's first line, 0 when there is none.
int status_of(const std::string& response);

// The body after the blank line, "" when there is none.
std::string body_of(const std::string& response);

}  // namespace sb::web::wire
