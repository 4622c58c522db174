#pragma once
// What stands between libmosquitto and the broker: the library connects to this relay on the
// loopback, and the relay makes the connection to the broker (with TLS for mqtts://) and passes
// the bytes on both ways. What the broker sends is read packet by packet (PacketFraming), so
// that a broker, or anyone who answers at its address, cannot make the court hold more than one
// packet of largest_broker_packet (libmosquitto takes in a packet of any announced length, up to
// 256 MB), nor take more of its processor than a bounded number of packets a second: past the
// budget the relay stops reading until the next window, and the broker waits on its own socket.
//
// Used by the link's thread only.

#include <openssl/ssl.h>
#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "feed/feed_address.h"
#include "feed/packet_framing.h"

namespace sb::feed {

struct RelayLimits {
  // Packets from the broker in each tenth of a second; a court is sent a few a minute, and
  // at most one answer for each message it sends.
  uint32_t packets_per_window = 100;
  std::chrono::milliseconds window{100};
};

class BrokerRelay {
 public:
  using Clock = std::chrono::steady_clock;

  BrokerRelay(FeedAddress broker, std::string ca_file, RelayLimits limits = {});
  ~BrokerRelay();
  BrokerRelay(const BrokerRelay&) = delete;
  BrokerRelay& operator=(const BrokerRelay&) = delete;

  // Why the relay cannot listen (then nothing else works); empty when it listens.
  const std::string& error() const { return error_; }
  uint16_t port() const { return port_; }

  // Closes both sides: the next connection of the library starts anew.
  void reset();
  // The descriptors to wait for, as the relay stands.
  void watch(std::vector<pollfd>& fds) const;
  // After the wait: accepts the library, connects to the broker, moves the bytes. Returns why
  // the broker's side failed; empty while it works. After a failure the relay is reset.
  std::string step(const std::vector<pollfd>& fds, Clock::time_point now);

  // Whether the relay holds a connection of the library.
  bool connected() const { return library_ >= 0; }
  // The budget was spent in the last window: the broker sends more than a court needs.
  bool held_back() const { return held_back_; }
  uint64_t packets_from_broker() const { return packets_; }

 private:
  enum class Side : uint8_t { none, connecting, handshake, open };

  std::string accept_library();
  std::string connect_broker();
  std::string finish_connect();
  std::string handshake();
  std::string move_up();                         // from the library to the broker
  std::string move_down(Clock::time_point now);  // from the broker to the library
  std::string tls_failure(const char* step);
  void close_broker();

  const FeedAddress broker_;
  const std::string ca_file_;
  const RelayLimits limits_;
  std::string error_;
  int listener_ = -1;
  uint16_t port_ = 0;
  int library_ = -1;  // the accepted connection of libmosquitto
  int broker_fd_ = -1;
  Side side_ = Side::none;
  SSL_CTX* tls_context_ = nullptr;
  SSL* tls_ = nullptr;
  bool tls_wants_write_ = false;
  std::vector<uint8_t> up_;    // from the library, not yet sent on
  std::vector<uint8_t> down_;  // from the broker, not yet passed to the library
  PacketFraming framing_;
  Clock::time_point window_start_;
  uint32_t window_packets_ = 0;
  bool held_back_ = false;
  bool broker_closed_ = false;   // its last bytes wait to be passed on
  bool library_closed_ = false;  // likewise
  uint64_t packets_ = 0;
};

}  // namespace sb::feed
