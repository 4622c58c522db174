#include "feed/broker_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sb::feed {
namespace {

// What waits on one side is bounded: the library's own packets are small, and a broker that
// does not read finds the library's socket full.
constexpr std::size_t most_waiting_up = 64 * 1024;
constexpr std::size_t most_waiting_down = largest_broker_packet + 8;
constexpr std::size_t chunk_bytes = 4096;
// The smallest packet there is: a type byte and a length of 0.
constexpr std::size_t smallest_packet = 2;

constexpr const char* system_ca_folder = "/etc/ssl/certs";

std::string errno_words(const char* what) { return std::string(what) + std::strerror(errno); }

bool is_ip_address(const std::string& host) {
  in6_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), &address) == 1;
}

}  // namespace

BrokerRelay::BrokerRelay(FeedAddress broker, std::string ca_file, RelayLimits limits)
    : broker_(std::move(broker)), ca_file_(std::move(ca_file)), limits_(limits) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 1) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error_ = errno_words("cannot listen on the loopback for the broker's relay: ");
    return;
  }
  port_ = ntohs(address.sin_port);
}

BrokerRelay::~BrokerRelay() {
  reset();
  if (listener_ >= 0) ::close(listener_);
}

void BrokerRelay::close_broker() {
  if (tls_ != nullptr) SSL_free(tls_);
  tls_ = nullptr;
  if (tls_context_ != nullptr) SSL_CTX_free(tls_context_);
  tls_context_ = nullptr;
  if (broker_fd_ >= 0) ::close(broker_fd_);
  broker_fd_ = -1;
  side_ = Side::none;
}

void BrokerRelay::reset() {
  close_broker();
  if (library_ >= 0) ::close(library_);
  library_ = -1;
  up_.clear();
  down_.clear();
  framing_ = PacketFraming();
  broker_closed_ = false;
  library_closed_ = false;
  window_packets_ = 0;
  held_back_ = false;
}

void BrokerRelay::watch(std::vector<pollfd>& fds) const {
  if (listener_ >= 0 && library_ < 0) fds.push_back({listener_, POLLIN, 0});
  if (library_ >= 0) {
    short events = 0;
    if (side_ == Side::open && !library_closed_ && up_.size() < most_waiting_up) events |= POLLIN;
    if (!down_.empty()) events |= POLLOUT;
    fds.push_back({library_, events, 0});
  }
  if (broker_fd_ >= 0) {
    short events = 0;
    if (side_ == Side::connecting) events = POLLOUT;
    if (side_ == Side::handshake) events = tls_wants_write_ ? POLLOUT : POLLIN;
    if (side_ == Side::open) {
      if (!held_back_ && !broker_closed_ && down_.size() < most_waiting_down) events |= POLLIN;
      if (!up_.empty() || tls_wants_write_) events |= POLLOUT;
    }
    fds.push_back({broker_fd_, events, 0});
  }
}

std::string BrokerRelay::step(const std::vector<pollfd>&, Clock::time_point now) {
  if (!error_.empty()) return error_;
  std::string failure;
  if (library_ < 0) failure = accept_library();
  if (failure.empty() && side_ == Side::connecting) failure = finish_connect();
  if (failure.empty() && side_ == Side::handshake) failure = handshake();
  if (failure.empty() && side_ == Side::open) failure = move_up();
  if (failure.empty() && side_ == Side::open) failure = move_down(now);
  if (!failure.empty()) reset();
  return failure;
}

std::string BrokerRelay::accept_library() {
  const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (accepted < 0) return {};  // nobody yet
  library_ = accepted;
  return connect_broker();
}

std::string BrokerRelay::connect_broker() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(broker_.port);
  if (const int rc = ::getaddrinfo(broker_.host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    return "the broker's name " + broker_.host + " cannot be looked up: " + gai_strerror(rc);
  }
  std::string failure = "no address for " + broker_.host;
  for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
    const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      failure = errno_words("");
      continue;
    }
    if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0 || errno == EINPROGRESS) {
      broker_fd_ = fd;
      side_ = Side::connecting;
      break;
    }
    failure = errno_words("");
    ::close(fd);
  }
  ::freeaddrinfo(found);
  if (broker_fd_ < 0) return failure;
  const int on = 1;
  ::setsockopt(broker_fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return {};
}

std::string BrokerRelay::finish_connect() {
  pollfd ready{broker_fd_, POLLOUT, 0};
  if (::poll(&ready, 1, 0) <= 0) return {};  // still connecting
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(broker_fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) return std::strerror(error);
  if (!broker_.tls) {
    side_ = Side::open;
    return {};
  }
  tls_context_ = SSL_CTX_new(TLS_client_method());
  if (tls_context_ == nullptr) return tls_failure("TLS failed");
  SSL_CTX_set_verify(tls_context_, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_mode(tls_context_,
                   SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  const bool trusted =
      ca_file_.empty()
          ? SSL_CTX_load_verify_locations(tls_context_, nullptr, system_ca_folder) == 1
          : SSL_CTX_load_verify_locations(tls_context_, ca_file_.c_str(), nullptr) == 1;
  if (!trusted) return tls_failure("the CA certificate cannot be used");
  tls_ = SSL_new(tls_context_);
  if (tls_ == nullptr || SSL_set_fd(tls_, broker_fd_) != 1) return tls_failure("TLS failed");
  // The broker's certificate must name the host the court was given.
  X509_VERIFY_PARAM* check = SSL_get0_param(tls_);
  const bool named = is_ip_address(broker_.host)
                         ? X509_VERIFY_PARAM_set1_ip_asc(check, broker_.host.c_str()) == 1
                         : SSL_set1_host(tls_, broker_.host.c_str()) == 1 &&
                               SSL_set_tlsext_host_name(tls_, broker_.host.c_str()) == 1;
  if (!named) return tls_failure("TLS failed");
  side_ = Side::handshake;
  return handshake();
}

std::string BrokerRelay::handshake() {
  ERR_clear_error();
  const int rc = SSL_connect(tls_);
  if (rc == 1) {
    side_ = Side::open;
    tls_wants_write_ = false;
    return {};
  }
  const int why = SSL_get_error(tls_, rc);
  if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) {
    tls_wants_write_ = why == SSL_ERROR_WANT_WRITE;
    return {};
  }
  return tls_failure("TLS failed");
}

std::string BrokerRelay::tls_failure(const char* step) {
  std::string text = step;
  if (tls_ != nullptr && SSL_get_verify_result(tls_) != X509_V_OK) {
    text += std::string(": ") + X509_verify_cert_error_string(SSL_get_verify_result(tls_));
  } else if (const unsigned long error = ERR_get_error(); error != 0) {
    const char* reason = ERR_reason_error_string(error);
    text += std::string(": ") + (reason != nullptr ? reason : "an error of OpenSSL");
  } else {
    text += ": the broker closed the connection";
  }
  ERR_clear_error();
  return text;
}

std::string BrokerRelay::move_up() {
  uint8_t chunk[chunk_bytes];
  while (up_.size() < most_waiting_up) {
    const ssize_t got =
        ::read(library_, chunk, std::min(sizeof chunk, most_waiting_up - up_.size()));
    if (got > 0) {
      up_.insert(up_.end(), chunk, chunk + got);
      continue;
    }
    // The library closed its side: the link has let go of this connection. What it sent last
    // (its DISCONNECT, after which the broker drops the will) goes on first.
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) library_closed_ = true;
    break;
  }
  while (!up_.empty()) {
    ssize_t sent = 0;
    if (tls_ != nullptr) {
      ERR_clear_error();
      const int rc = SSL_write(tls_, up_.data(), static_cast<int>(up_.size()));
      if (rc <= 0) {
        const int why = SSL_get_error(tls_, rc);
        tls_wants_write_ = why == SSL_ERROR_WANT_WRITE;
        if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) return {};
        return tls_failure("the TLS connection failed");
      }
      tls_wants_write_ = false;
      sent = rc;
    } else {
      sent = ::send(broker_fd_, up_.data(), up_.size(), MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EAGAIN || errno == EINTR) return {};
        return errno_words("the connection was lost: ");
      }
    }
    up_.erase(up_.begin(), up_.begin() + sent);
  }
  if (library_closed_) reset();
  return {};
}

std::string BrokerRelay::move_down(Clock::time_point now) {
  if (now - window_start_ >= limits_.window) {
    window_start_ = now;
    window_packets_ = 0;
    held_back_ = false;
  }
  uint8_t chunk[chunk_bytes];
  while (down_.size() < most_waiting_down && library_ >= 0 && !broker_closed_) {
    // No more bytes than the packets left in the window's budget can be made of, besides the
    // rest of the packet under way: a flood of small packets is read no faster than the budget.
    const std::size_t budget =
        (limits_.packets_per_window - std::min(window_packets_, limits_.packets_per_window)) *
        smallest_packet;
    const std::size_t want =
        std::min({sizeof chunk, most_waiting_down - down_.size(), budget + framing_.body_left()});
    if (want == 0) {
      held_back_ = true;
      break;
    }
    ssize_t got = 0;
    if (tls_ != nullptr) {
      ERR_clear_error();
      const int rc = SSL_read(tls_, chunk, static_cast<int>(want));
      if (rc <= 0) {
        const int why = SSL_get_error(tls_, rc);
        if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) break;
        if (why == SSL_ERROR_ZERO_RETURN) {
          broker_closed_ = true;
          break;
        }
        return tls_failure("the TLS connection failed");
      }
      got = rc;
    } else {
      got = ::read(broker_fd_, chunk, want);
      if (got == 0) {
        broker_closed_ = true;
        break;
      }
      if (got < 0) {
        if (errno == EAGAIN || errno == EINTR) break;
        return errno_words("the connection was lost: ");
      }
    }
    for (ssize_t at = 0; at < got; ++at) {
      switch (framing_.take(chunk[at])) {
        case PacketFraming::Step::more: break;
        case PacketFraming::Step::whole:
          ++window_packets_;
          ++packets_;
          break;
        case PacketFraming::Step::too_large:
          return "the broker sent a packet of " + std::to_string(framing_.remaining_length()) +
                 " bytes or more, more than the " + std::to_string(largest_broker_packet / 1024) +
                 " KiB a court takes";
        case PacketFraming::Step::malformed: return "the broker sent a malformed packet";
      }
    }
    down_.insert(down_.end(), chunk, chunk + got);
  }
  while (!down_.empty() && library_ >= 0) {
    const ssize_t sent = ::send(library_, down_.data(), down_.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno != EAGAIN && errno != EINTR) reset();
      break;
    }
    down_.erase(down_.begin(), down_.begin() + sent);
  }
  // A broker that closed has its last words passed on first (a refusal of the connection),
  // for the library to read before the relay closes its side.
  if (broker_closed_ && down_.empty()) return "the broker closed the connection";
  return {};
}

}  // namespace sb::feed
