#pragma once
// A broker that is not one, on a free loopback port in a thread of its own: it answers the
// court's CONNECT as one kind of hostile or broken broker does, for the tests and measurements
// of the feed's link against what it must survive.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace sb::test {

enum class HostileKind : uint8_t {
  mqtt311_only,          // refuses an MQTT 5 CONNECT as a 3.1.1 broker does, serves a 3.1.1 one
  acknowledges_nothing,  // takes the connection, never answers a publish
  frozen,                // takes the connection, then neither reads nor answers anything
  closes_at_once,        // closes every connection as soon as it has taken it
  huge_publish,          // sends one PUBLISH announced at 256 MB and its bytes as they go
  pingresp_flood,        // sends PINGRESP packets without end
};

const char* hostile_kind_name(HostileKind kind);

class HostileBroker {
 public:
  explicit HostileBroker(HostileKind kind);
  ~HostileBroker();
  HostileBroker(const HostileBroker&) = delete;
  HostileBroker& operator=(const HostileBroker&) = delete;

  uint16_t port() const { return port_; }
  // When each connection was taken.
  std::vector<std::chrono::steady_clock::time_point> connections() const;
  uint64_t bytes_sent() const { return sent_; }

 private:
  void run();
  void serve(int fd);

  const HostileKind kind_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> sent_{0};
  mutable std::mutex mutex_;
  std::vector<std::chrono::steady_clock::time_point> connections_;
  std::thread thread_;
};

}  // namespace sb::test
