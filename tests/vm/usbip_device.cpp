#include "usbip_device.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace sb::vm {
namespace {

constexpr uint32_t cmd_submit = 1;
constexpr uint32_t cmd_unlink = 2;
constexpr uint32_t ret_submit = 3;
constexpr uint32_t ret_unlink = 4;
constexpr int full_speed = 2;
constexpr uint32_t device_id = (1u << 16) | 2u;  // bus 1, device 2: only a name here
constexpr char vhci[] = "/sys/devices/platform/vhci_hcd.0/";

// Every field of the protocol is a 32-bit big-endian word; a header is twelve of them.
struct Header {
  uint32_t words[12] = {};
};

uint32_t word(const Header& header, int index) { return ntohl(header.words[index]); }
void set_word(Header& header, int index, uint32_t value) { header.words[index] = htonl(value); }

bool write_sysfs(const char* file, const std::string& text) {
  const int fd = ::open((std::string(vhci) + file).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return written;
}

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

}  // namespace

UsbipDevice::~UsbipDevice() { pull_out(); }

bool UsbipDevice::plug(int port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) ::close(listener);
    return false;
  }
  const int kernel_end = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(kernel_end, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(kernel_end);
    ::close(listener);
    return false;
  }
  fd_ = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ::close(listener);
  const int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(kernel_end, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // "port sockfd devid speed": the kernel takes the socket from this process's descriptors.
  const bool attached =
      write_sysfs("attach", std::to_string(port) + " " + std::to_string(kernel_end) + " " +
                                std::to_string(device_id) + " " + std::to_string(full_speed));
  const int saved = errno;
  ::close(kernel_end);
  if (!attached) {
    ::close(fd_);
    fd_ = -1;
    errno = saved;
    return false;
  }
  port_ = port;
  return true;
}

void UsbipDevice::pull_out() {
  if (fd_ < 0) return;
  write_sysfs("detach", std::to_string(port_));
  ::close(fd_);
  fd_ = -1;
}

bool UsbipDevice::read_exactly(void* buffer, std::size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t got = ::recv(fd_, bytes, size, 0);
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<UsbRequest> UsbipDevice::next(int timeout_ms) {
  while (fd_ >= 0) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, timeout_ms) <= 0) return std::nullopt;
    Header header;
    if (!read_exactly(&header, sizeof header)) {
      ::close(fd_);
      fd_ = -1;
      return std::nullopt;
    }
    const uint32_t command = word(header, 0);
    if (command == cmd_unlink) {
      // Every request is answered before the next is read: the one to unlink is done.
      answer_unlink(word(header, 1));
      continue;
    }
    if (command != cmd_submit) return std::nullopt;
    UsbRequest request;
    request.sequence = word(header, 1);
    request.in = word(header, 3) == 1;
    request.endpoint = static_cast<uint8_t>(word(header, 4));
    request.length = word(header, 6);
    std::memcpy(request.setup, &header.words[10], sizeof request.setup);
    if (!request.in && request.length > 0) {
      request.out.resize(request.length);
      if (!read_exactly(request.out.data(), request.length)) {
        ::close(fd_);
        fd_ = -1;
        return std::nullopt;
      }
    }
    return request;
  }
  return std::nullopt;
}

void UsbipDevice::answer(const UsbRequest& request, int32_t status,
                         const std::vector<uint8_t>& data) {
  if (fd_ < 0) return;
  Header header;
  set_word(header, 0, ret_submit);
  set_word(header, 1, request.sequence);
  set_word(header, 5, static_cast<uint32_t>(status));
  const uint32_t length =
      request.in ? static_cast<uint32_t>(std::min<std::size_t>(data.size(), request.length))
                 : (status == 0 ? request.length : 0);
  set_word(header, 6, length);
  set_word(header, 8, 0);  // number_of_packets: not an isochronous request
  if (!write_all(fd_, &header, sizeof header) ||
      (request.in && length > 0 && !write_all(fd_, data.data(), length))) {
    ::close(fd_);
    fd_ = -1;
  }
}

void UsbipDevice::answer_unlink(uint32_t sequence) {
  Header header;
  set_word(header, 0, ret_unlink);
  set_word(header, 1, sequence);
  set_word(header, 5, 0);
  write_all(fd_, &header, sizeof header);
}

}  // namespace sb::vm
