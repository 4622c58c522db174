/*
 * Talks to a loopback port over plain sockets, so that a test controls each byte of the request.
 * exchange connects, sends, then polls and reads until the response is whole, the server closes or
 * the time is up, and closes the socket itself. send_and_stall shares the connecting and sending
 * steps but hands the open socket to its caller. status_of and body_of pick apart the text that
 * exchange returns.
 */
#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sb::web::wire {
namespace {

// True once response holds its head and as much body as its Content-Length says, so that a
// connection the server keeps open need not be waited out.
bool complete(const std::string& response) {
  const std::size_t head_end = response.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  const std::string head = response.substr(0, head_end);
  const std::string field = "Content-Length: ";
  const std::size_t at = head.find(field);
  if (at == std::string::npos) return false;
  // stoul stops at the carriage return after the digits. With the head ending at offset 34 and a
  // length of 5, the response is whole at 34 + 4 + 5 = 43 bytes.
  const std::size_t length = std::stoul(head.substr(at + field.size()));
  return response.size() >= head_end + 4 + length;
}

int connect_loopback(uint16_t port, int receive_buffer = 0) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  // Set before connecting, so that the size already counts when the receive window is negotiated.
  if (receive_buffer > 0) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void send_all(int fd, const std::string& request) {
  std::size_t sent = 0;
  while (sent < request.size()) {
    // A peer that has closed would otherwise raise SIGPIPE and end the whole test process; with
    // the flag, send returns an error.
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may refuse before it has read everything
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string exchange(uint16_t port, const std::string& request,
                     std::chrono::milliseconds timeout) {
  const int fd = connect_loopback(port);
  if (fd < 0) return {};
  std::string response;
  send_all(fd, request);
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < give_up) {
    pollfd ready{fd, POLLIN, 0};
    // Waits at most 50 ms at a time, so that the deadline is checked again even when nothing
    // arrives.
    if (poll(&ready, 1, 50) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    response.append(buffer, static_cast<std::size_t>(n));
    if (complete(response)) break;
  }
  close(fd);
  return response;
}

int send_and_stall(uint16_t port, const std::string& request) {
  const int fd = connect_loopback(port, 4096);
  if (fd >= 0) send_all(fd, request);
  return fd;
}

int status_of(const std::string& response) {
  // "HTTP/1.1 404 Not Found"
  if (response.rfind("HTTP/1.", 0) != 0 || response.size() < 12) return 0;
  // "HTTP/1.1 " takes nine characters, so the three digits sit at offsets 9 to 11, hence the
  // minimum of 12 above.
  return std::stoi(response.substr(9, 3));
}

std::string body_of(const std::string& response) {
  const std::size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : response.substr(end + 4);
}

}  // namespace sb::web::wire
