#pragma once
// Ports on the loopback address for a test or a measurement: a listening socket held for as
// long as the object lives (or until release), a port in use; or, once released, a port that
// is free for a moment, long enough for a program or a broker started right after.

#include <cstdint>

namespace sb {

class LoopbackPort {
 public:
  LoopbackPort();
  ~LoopbackPort() { release(); }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;

  void release();
  uint16_t port() const { return port_; }

 private:
  int fd_;
  uint16_t port_ = 0;
};

// A TCP port on 127.0.0.1 that nothing listens on just now, as the kernel hands one out.
uint16_t free_loopback_port();

}  // namespace sb
