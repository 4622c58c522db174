#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sb::web::wire {
namespace {

using Clock = std::chrono::steady_clock;

// True once response holds its head and as much body as its Content-Length says, so that a
// connection the server keeps open need not be waited out.
bool complete(const std::string& response) {
  const std::size_t head_end = response.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  const std::string head = response.substr(0, head_end);
  const std::string field = "Content-Length: ";
  const std::size_t at = head.find(field);
  if (at == std::string::npos) return false;
  const std::size_t length = std::stoul(head.substr(at + field.size()));
  return response.size() >= head_end + 4 + length;
}

int connect_loopback(uint16_t port, const std::string& source, int receive_buffer = 0) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (receive_buffer > 0) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  }
  if (!source.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
      close(fd);
      return -1;
    }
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
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may refuse before it has read everything
    sent += static_cast<std::size_t>(n);
  }
}

int milliseconds_left(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::string exchange(uint16_t port, const std::string& request, std::chrono::milliseconds timeout) {
  const int fd = connect_loopback(port, "");
  if (fd < 0) return {};
  std::string response;
  send_all(fd, request);
  const auto give_up = Clock::now() + timeout;
  char buffer[4096];
  while (Clock::now() < give_up) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    response.append(buffer, static_cast<std::size_t>(n));
    if (complete(response)) break;
  }
  close(fd);
  return response;
}

Answer answer_until_closed(uint16_t port, const std::string& request, const std::string& source,
                           std::chrono::milliseconds timeout) {
  Answer answer;
  const int fd = connect_loopback(port, source);
  if (fd < 0) return answer;
  send_all(fd, request);
  const auto give_up = Clock::now() + timeout;
  char buffer[4096];
  while (true) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, milliseconds_left(give_up)) <= 0) break;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      answer.closed = true;
      break;
    }
    answer.response.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer;
}

int send_and_stall(uint16_t port, const std::string& request) {
  const int fd = connect_loopback(port, "", 4096);
  if (fd >= 0) send_all(fd, request);
  return fd;
}

int open_from(uint16_t port, const std::string& source) { return connect_loopback(port, source); }

bool closed_by_server(int fd, std::chrono::milliseconds within) {
  const auto give_up = Clock::now() + within;
  char buffer[4096];
  while (true) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, milliseconds_left(give_up)) <= 0) return false;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return true;
  }
}

Flood flood(uint16_t port, const std::string& head, const std::string& filler, uint64_t most,
            std::chrono::milliseconds timeout) {
  Flood result;
  const int fd = connect_loopback(port, "");
  if (fd < 0) return result;
  const auto give_up = Clock::now() + timeout;
  std::string pending = head;
  std::size_t offset = 0;
  char buffer[4096];
  while (Clock::now() < give_up) {
    const bool sending = result.sent < most;
    pollfd ready{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
    if (poll(&ready, 1, milliseconds_left(give_up)) <= 0) break;
    if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        result.response.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        result.closed = true;
        break;
      }
    }
    if (sending && (ready.revents & POLLOUT) != 0) {
      if (offset == pending.size()) {
        pending = filler;
        offset = 0;
      }
      const std::size_t chunk = std::min<uint64_t>(pending.size() - offset, most - result.sent);
      const ssize_t n = send(fd, pending.data() + offset, chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        offset += static_cast<std::size_t>(n);
        result.sent += static_cast<uint64_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // The server has closed: what it answered may still be waiting to be read.
        result.closed = true;
        while (true) {
          const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
          if (got <= 0) break;
          result.response.append(buffer, static_cast<std::size_t>(got));
        }
        break;
      }
    }
  }
  close(fd);
  return result;
}

int status_of(const std::string& response) {
  // "HTTP/1.1 404 Not Found"
  if (response.rfind("HTTP/1.", 0) != 0 || response.size() < 12) return 0;
  return std::stoi(response.substr(9, 3));
}

std::string body_of(const std::string& response) {
  const std::size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : response.substr(end + 4);
}

}  // namespace sb::web::wire
