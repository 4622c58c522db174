#include "hostile_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sb::test {
namespace {

constexpr int poll_ms = 50;

// Waits for the descriptor to be ready for events, or for the wake pipe; false on the wake.
bool wait_for(int fd, short events, int wake) {
  pollfd ready[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
  while (poll(ready, 2, poll_ms) == 0) {
  }
  return (ready[1].revents & POLLIN) == 0;
}

bool read_exactly(int fd, uint8_t* out, std::size_t size, int wake) {
  for (std::size_t done = 0; done < size;) {
    if (!wait_for(fd, POLLIN, wake)) return false;
    const ssize_t got = read(fd, out + done, size - done);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool write_all(int fd, const uint8_t* data, std::size_t size, int wake,
               std::atomic<uint64_t>& sent) {
  for (std::size_t done = 0; done < size;) {
    if (!wait_for(fd, POLLOUT, wake)) return false;
    const ssize_t put = send(fd, data + done, size - done, MSG_NOSIGNAL);
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
    sent += static_cast<uint64_t>(put);
  }
  return true;
}

struct Packet {
  uint8_t first = 0;
  std::vector<uint8_t> body;
};

bool read_packet(int fd, Packet& packet, int wake) {
  if (!read_exactly(fd, &packet.first, 1, wake)) return false;
  uint32_t length = 0;
  uint32_t multiplier = 1;
  for (int count = 0; count < 4; ++count) {
    uint8_t byte = 0;
    if (!read_exactly(fd, &byte, 1, wake)) return false;
    length += (byte & 0x7Fu) * multiplier;
    multiplier *= 128;
    if ((byte & 0x80) == 0) break;
  }
  packet.body.resize(length);
  return length == 0 || read_exactly(fd, packet.body.data(), length, wake);
}

// The CONNECT's protocol level: 4 for MQTT 3.1.1, 5 for MQTT 5.
int protocol_level(const Packet& connect) { return connect.body.size() > 6 ? connect.body[6] : 0; }

}  // namespace

const char* hostile_kind_name(HostileKind kind) {
  switch (kind) {
    case HostileKind::mqtt311_only: return "a broker of MQTT 3.1.1 only";
    case HostileKind::acknowledges_nothing: return "a broker that acknowledges nothing";
    case HostileKind::frozen: return "a broker that freezes";
    case HostileKind::closes_at_once: return "a broker that closes at once";
    case HostileKind::huge_publish: return "one PUBLISH of 256 MB";
    case HostileKind::pingresp_flood: return "a PINGRESP flood";
  }
  return "?";
}

HostileBroker::HostileBroker(HostileKind kind) : kind_(kind) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 16);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  thread_ = std::thread([this] { run(); });
}

HostileBroker::~HostileBroker() {
  stopping_ = true;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
  thread_.join();
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
}

std::vector<std::chrono::steady_clock::time_point> HostileBroker::connections() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return connections_;
}

void HostileBroker::run() {
  while (!stopping_) {
    if (!wait_for(listener_, POLLIN, wake_[0])) return;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      connections_.push_back(std::chrono::steady_clock::now());
    }
    serve(fd);
    close(fd);
  }
}

void HostileBroker::serve(int fd) {
  const int wake = wake_[0];
  Packet connect;
  if (!read_packet(fd, connect, wake) || (connect.first >> 4) != 1) return;
  const int level = protocol_level(connect);
  if (kind_ == HostileKind::mqtt311_only && level == 5) {
    const uint8_t refusal[] = {0x20, 0x02, 0x00, 0x01};  // 3.1.1: unacceptable protocol version
    write_all(fd, refusal, sizeof refusal, wake, sent_);
    return;
  }
  const uint8_t accepted_v5[] = {0x20, 0x03, 0x00, 0x00, 0x00};
  const uint8_t accepted_v311[] = {0x20, 0x02, 0x00, 0x00};
  if (!(level == 5 ? write_all(fd, accepted_v5, sizeof accepted_v5, wake, sent_)
                   : write_all(fd, accepted_v311, sizeof accepted_v311, wake, sent_))) {
    return;
  }
  switch (kind_) {
    case HostileKind::closes_at_once: return;
    case HostileKind::frozen:
      // Holds the connection, reads nothing, answers nothing, until the court closes it.
      while (wait_for(fd, POLLRDHUP, wake)) {
        pollfd gone{fd, POLLRDHUP, 0};
        if (poll(&gone, 1, 0) > 0 && (gone.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return;
      }
      return;
    case HostileKind::huge_publish: {
      // 268,435,455 bytes announced, the most four bytes of length hold, then a topic and junk.
      const uint8_t header[] = {0x30, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x01, 'x'};
      if (!write_all(fd, header, sizeof header, wake, sent_)) return;
      const std::vector<uint8_t> junk(64 * 1024, 'j');
      for (uint64_t left = 268'435'455 - 3; left > 0 && !stopping_;) {
        const std::size_t part = left < junk.size() ? static_cast<std::size_t>(left) : junk.size();
        if (!write_all(fd, junk.data(), part, wake, sent_)) return;
        left -= part;
      }
      return;
    }
    case HostileKind::pingresp_flood: {
      std::vector<uint8_t> flood(64 * 1024);
      for (std::size_t at = 0; at < flood.size(); at += 2) {
        flood[at] = 0xD0;
        flood[at + 1] = 0x00;
      }
      while (!stopping_ && write_all(fd, flood.data(), flood.size(), wake, sent_)) {
      }
      return;
    }
    default: break;
  }
  for (Packet packet; read_packet(fd, packet, wake);) {
    const int type = packet.first >> 4;
    if (type == 12) {  // PINGREQ
      const uint8_t pong[] = {0xD0, 0x00};
      if (!write_all(fd, pong, sizeof pong, wake, sent_)) return;
    } else if (type == 14) {  // DISCONNECT
      return;
    } else if (type == 3 && kind_ == HostileKind::mqtt311_only && (packet.first & 0x06) != 0 &&
               packet.body.size() >= 2) {
      const std::size_t topic = static_cast<std::size_t>(packet.body[0] << 8 | packet.body[1]);
      if (packet.body.size() < 2 + topic + 2) return;
      const uint8_t ack[] = {0x40, 0x02, packet.body[2 + topic], packet.body[3 + topic]};
      if (!write_all(fd, ack, sizeof ack, wake, sent_)) return;
    }
  }
}

}  // namespace sb::test
