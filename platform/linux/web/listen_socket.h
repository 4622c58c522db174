#pragma once
// The web view's listening socket, opened by the view itself so that it decides how the socket
// is shared and how many browsers may wait to be accepted.

#include <cstdint>
#include <string>

namespace sb::web {

struct ListenSocket {
  int fd = -1;        // -1 when the address cannot be used
  uint16_t port = 0;  // the port bound, the one chosen by the system when 0 was asked for
  std::string error;  // why not: "Address already in use", or the resolver's word for a host
};

// Binds host:port (an IPv4 or IPv6 address, or a name such as "localhost"; the first of its
// addresses that can be bound) and listens with room for `backlog` connections not yet accepted.
// The socket is non-blocking and closed on exec. SO_REUSEADDR lets a program that just ended
// give the port to the next one at once; SO_REUSEPORT is left off, so that a second program
// on the same port is refused instead of taking half of the browsers. Accepted connections
// inherit send_buffer as their kernel send buffer.
ListenSocket open_listen_socket(const std::string& host, uint16_t port, int backlog,
                                int send_buffer);

}  // namespace sb::web
