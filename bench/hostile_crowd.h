#pragma once
// Connections that ask a web server for nothing it can finish, held open from many loopback
// addresses on one thread of their own: idle ones that send nothing (a preconnect left alone)
// and slow ones that send one header byte at a time and never end their request. A connection
// the server closes is opened again at once, so the pressure lasts as long as the crowd does.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace sb::bench {

struct CrowdPlan {
  uint16_t port = 0;
  int idle = 0;
  int slow = 0;
  int addresses = 1;  // spread over 127.0.<net>.1 .. <addresses>
  int net = 2;
  std::chrono::milliseconds slow_interval{1000};  // between two bytes of a slow connection
};

struct CrowdFigures {
  uint64_t opened = 0;            // connections opened, reopenings included
  uint64_t closed_by_server = 0;  // of those, closed by the server
  uint64_t failed = 0;            // connections that could not be made
};

class HostileCrowd {
 public:
  explicit HostileCrowd(const CrowdPlan& plan);
  ~HostileCrowd();
  HostileCrowd(const HostileCrowd&) = delete;
  HostileCrowd& operator=(const HostileCrowd&) = delete;

  // Once every connection has been opened once.
  void wait_opened() const;
  CrowdFigures figures() const;
  // Closes every connection.
  void stop();

 private:
  void run(CrowdPlan plan);

  std::atomic<uint64_t> opened_{0};
  std::atomic<uint64_t> closed_by_server_{0};
  std::atomic<uint64_t> failed_{0};
  std::atomic<bool> all_opened_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace sb::bench
