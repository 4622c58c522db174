#include "event_stream_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace sb::web::client {
namespace {

bool fill_address(const std::string& text, uint16_t port, sockaddr_storage& address,
                  socklen_t& length) {
  address = {};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  if (inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    length = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

int connect_to(const StreamRequest& request) {
  sockaddr_storage server{};
  socklen_t server_length = 0;
  if (!fill_address(request.host, request.port, server, server_length)) return -1;
  const int fd = socket(server.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (!request.source.empty()) {
    sockaddr_storage local{};
    socklen_t local_length = 0;
    if (!fill_address(request.source, 0, local, local_length) ||
        bind(fd, reinterpret_cast<const sockaddr*>(&local), local_length) != 0) {
      close(fd);
      return -1;
    }
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&server), server_length) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Splits event text into events at blank lines and hands on those that carry data.
class EventParser {
 public:
  explicit EventParser(const std::function<bool(const StreamEvent&)>& on_event)
      : on_event_(on_event) {}

  // False once on_event asked to stop.
  bool feed(const char* bytes, std::size_t size) {
    pending_.append(bytes, size);
    std::size_t end;
    while ((end = pending_.find("\n\n")) != std::string::npos) {
      const std::string block = pending_.substr(0, end);
      pending_.erase(0, end + 2);
      StreamEvent event;
      bool has_data = false;
      std::size_t start = 0;
      while (start <= block.size()) {
        std::size_t line_end = block.find('\n', start);
        if (line_end == std::string::npos) line_end = block.size();
        const std::string line = block.substr(start, line_end - start);
        if (line.rfind("id: ", 0) == 0) event.id = std::strtoull(line.c_str() + 4, nullptr, 10);
        if (line.rfind("data: ", 0) == 0) {
          event.data = line.substr(6);
          has_data = true;
        }
        start = line_end + 1;
      }
      if (has_data && !on_event_(event)) return false;
    }
    return true;
  }

 private:
  const std::function<bool(const StreamEvent&)>& on_event_;
  std::string pending_;
};

// Takes chunked body bytes and hands on what the chunks carry.
class ChunkReader {
 public:
  enum class State : uint8_t { going, finished, malformed };

  template <typename Take>
  State feed(const char* bytes, std::size_t size, Take&& take) {
    pending_.append(bytes, size);
    while (true) {
      if (left_ == 0) {
        const std::size_t line_end = pending_.find("\r\n");
        if (line_end == std::string::npos) return State::going;
        const std::string line = pending_.substr(0, line_end);
        if (after_data_) {
          // The CRLF that closes a chunk's data.
          if (!line.empty()) return State::malformed;
          pending_.erase(0, 2);
          after_data_ = false;
          continue;
        }
        char* end = nullptr;
        const unsigned long length = std::strtoul(line.c_str(), &end, 16);
        if (end == line.c_str()) return State::malformed;
        pending_.erase(0, line_end + 2);
        if (length == 0) return State::finished;
        left_ = length;
      }
      if (pending_.empty()) return State::going;
      const std::size_t part = std::min<std::size_t>(left_, pending_.size());
      if (!take(pending_.data(), part)) return State::finished;
      pending_.erase(0, part);
      left_ -= part;
      if (left_ == 0) after_data_ = true;
    }
  }

 private:
  std::string pending_;
  std::size_t left_ = 0;
  bool after_data_ = false;
};

}  // namespace

StreamResult read_event_stream(const StreamRequest& request,
                               const std::function<bool(const StreamEvent&)>& on_event,
                               const std::function<void(int status)>& on_head) {
  StreamResult result;
  const int fd = connect_to(request);
  if (fd < 0) return result;
  const std::string host =
      request.host.find(':') != std::string::npos ? "[" + request.host + "]" : request.host;
  const std::string ask = "GET /events " + request.http_version + "\r\nHost: " + host + ":" +
                          std::to_string(request.port) + "\r\nAccept: text/event-stream\r\n\r\n";
  if (send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ask.size())) {
    close(fd);
    return result;
  }
  EventParser events(on_event);
  ChunkReader chunks;
  std::string head;
  bool in_body = false;
  bool stopped = false;
  char buffer[16384];
  while (true) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(request.read_timeout.count())) <= 0) {
      result.end = StreamEnd::timed_out;
      break;
    }
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0) {
      result.end = StreamEnd::broken;
      break;
    }
    if (got == 0) {
      // Close-delimited bodies end here; a chunked one should have ended with its last chunk.
      result.end = in_body && !result.chunked ? StreamEnd::ended : StreamEnd::broken;
      break;
    }
    const char* bytes = buffer;
    std::size_t size = static_cast<std::size_t>(got);
    if (!in_body) {
      head.append(bytes, size);
      const std::size_t end = head.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      if (head.rfind("HTTP/1.", 0) == 0 && head.size() > 12)
        result.status = std::atoi(head.c_str() + 9);
      result.chunked =
          lowered(head.substr(0, end)).find("transfer-encoding: chunked") != std::string::npos;
      in_body = true;
      if (on_head) on_head(result.status);
      const std::string body = head.substr(end + 4);
      head.clear();
      std::memcpy(buffer, body.data(), body.size());
      size = body.size();
    }
    if (result.chunked) {
      const auto state = chunks.feed(bytes, size, [&](const char* data, std::size_t length) {
        stopped = !events.feed(data, length);
        return !stopped;
      });
      if (state == ChunkReader::State::malformed) {
        result.end = StreamEnd::broken;
        break;
      }
      if (state == ChunkReader::State::finished) {
        result.end = stopped ? StreamEnd::stopped : StreamEnd::ended;
        break;
      }
    } else if (!events.feed(bytes, size)) {
      result.end = StreamEnd::stopped;
      break;
    }
  }
  close(fd);
  return result;
}

}  // namespace sb::web::client
