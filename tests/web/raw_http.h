#pragma once
// Sends bytes to a loopback port exactly as given, for requests no well-behaved client would
// make, and reads what comes back: one whole response, or what came until the server closed or the
// time ran out.

#include <chrono>
#include <cstdint>
#include <string>

namespace sb::web::wire {

std::string exchange(uint16_t port, const std::string& request,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// Connects with a small receive buffer, sends the request and never reads: a browser that has
// gone quiet. Returns the socket, to be closed by the caller; -1 when it cannot connect.
int send_and_stall(uint16_t port, const std::string& request);

// The status code of an HTTP response's first line, 0 when there is none.
int status_of(const std::string& response);

// The body after the blank line, "" when there is none.
std::string body_of(const std::string& response);

}  // namespace sb::web::wire
