#include "hostile_crowd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace sb::bench {
namespace {

using Clock = std::chrono::steady_clock;

// A request that never ends: a request line, then one endless header.
constexpr std::string_view slow_request = "GET / HTTP/1.1\r\nHost: hall\r\nX-Slow: ";

struct Connection {
  int fd = -1;
  bool slow = false;
  std::string source;
  Clock::time_point next_byte;
};

int open_from(const std::string& source, uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      (connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 &&
       errno != EINPROGRESS)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

HostileCrowd::HostileCrowd(const CrowdPlan& plan) {
  thread_ = std::thread([this, plan] { run(plan); });
}

HostileCrowd::~HostileCrowd() { stop(); }

void HostileCrowd::wait_opened() const {
  while (!all_opened_ && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

CrowdFigures HostileCrowd::figures() const {
  return {opened_.load(), closed_by_server_.load(), failed_.load()};
}

void HostileCrowd::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void HostileCrowd::run(CrowdPlan plan) {
  const int poller = epoll_create1(EPOLL_CLOEXEC);
  std::vector<Connection> crowd(static_cast<std::size_t>(plan.idle + plan.slow));
  const auto open = [&](std::size_t index) {
    Connection& connection = crowd[index];
    connection.fd = open_from(connection.source, plan.port);
    connection.next_byte = Clock::now() + plan.slow_interval;
    if (connection.fd < 0) {
      ++failed_;
      return;
    }
    ++opened_;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = index;
    epoll_ctl(poller, EPOLL_CTL_ADD, connection.fd, &event);
    if (connection.slow) {
      send(connection.fd, slow_request.data(), slow_request.size(), MSG_NOSIGNAL);
    }
  };
  for (std::size_t i = 0; i < crowd.size(); ++i) {
    crowd[i].slow = static_cast<int>(i) < plan.slow;
    crowd[i].source = "127.0." + std::to_string(plan.net) + "." +
                      std::to_string(1 + static_cast<int>(i) % plan.addresses);
    open(i);
  }
  all_opened_ = true;
  std::vector<epoll_event> events(256);
  char buffer[4096];
  while (!stopping_) {
    const int ready = epoll_wait(poller, events.data(), static_cast<int>(events.size()), 20);
    for (int e = 0; e < ready; ++e) {
      const std::size_t index = events[static_cast<std::size_t>(e)].data.u64;
      Connection& connection = crowd[index];
      const ssize_t got = recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got > 0 || (got < 0 && errno == EAGAIN)) continue;
      // Closed or reset by the server: in again at once.
      ++closed_by_server_;
      close(connection.fd);
      open(index);
    }
    const auto now = Clock::now();
    for (std::size_t i = 0; i < crowd.size(); ++i) {
      Connection& connection = crowd[i];
      if (connection.fd < 0) {
        open(i);
        continue;
      }
      if (!connection.slow || now < connection.next_byte) continue;
      send(connection.fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      connection.next_byte = now + plan.slow_interval;
    }
  }
  for (Connection& connection : crowd) {
    if (connection.fd >= 0) close(connection.fd);
  }
  close(poller);
}

}  // namespace sb::bench
