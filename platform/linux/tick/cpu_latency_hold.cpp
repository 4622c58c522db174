#include "tick/cpu_latency_hold.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace sb {

CpuLatencyHold::~CpuLatencyHold() {
  if (fd_ >= 0) close(fd_);
}

Outcome<> CpuLatencyHold::hold(const char* device) {
  if (fd_ >= 0) return Done{};
  const int fd = open(device, O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    std::string message = std::string("cannot open ") + device + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM) {
      message += ". Holding the processors' wake-up latency needs root or write access to it.";
    }
    return Outcome<>::failed(message);
  }
  // The request lasts as long as the file stays open.
  const int32_t microseconds = 0;
  if (write(fd, &microseconds, sizeof microseconds) != static_cast<ssize_t>(sizeof microseconds)) {
    const int error = errno;
    close(fd);
    return Outcome<>::failed(std::string("cannot write ") + device + ": " + std::strerror(error));
  }
  fd_ = fd;
  return Done{};
}

}  // namespace sb
