#include "frame_stream.h"

#include <chrono>
#include <cstdlib>

#include "event_stream_client.h"
#include "tick/tick_source.h"

namespace sb::bench {
namespace {

// The numbers of the JSON array that follows `"key":[` in text.
std::vector<int> json_numbers(const std::string& text, const std::string& key) {
  std::vector<int> numbers;
  const std::size_t at = text.find("\"" + key + "\":[");
  if (at == std::string::npos) return numbers;
  const char* next = text.c_str() + at + key.size() + 4;
  while (*next != ']' && *next != '\0') {
    char* end = nullptr;
    numbers.push_back(static_cast<int>(std::strtol(next, &end, 10)));
    if (end == next) break;
    next = *end == ',' ? end + 1 : end;
  }
  return numbers;
}

uint64_t json_number(const std::string& text, const std::string& key) {
  const std::size_t at = text.find("\"" + key + "\":");
  return at == std::string::npos ? 0
                                 : std::strtoull(text.c_str() + at + key.size() + 3, nullptr, 10);
}

}  // namespace

FrameStream::FrameStream(std::string host, int port) : host_(std::move(host)), port_(port) {
  listener_ = std::thread([this] { listen(); });
}

FrameStream::~FrameStream() {
  stopping_ = true;
  if (listener_.joinable()) listener_.join();
}

void FrameStream::take_event(const std::string& data) {
  StreamedFrame frame;
  frame.received_ns = monotonic_now_ns();
  frame.version = json_number(data, "version");
  frame.displayed = json_numbers(data, "displayed");
  {
    std::lock_guard<std::mutex> guard(mutex_);
    recent_.push_back(frame);
    if (recent_.size() > kept_frames) recent_.pop_front();
    latest_ = std::move(frame);
  }
  arrived_.notify_all();
}

void FrameStream::listen() {
  web::client::StreamRequest request;
  request.host = host_;
  request.port = static_cast<uint16_t>(port_);
  request.read_timeout = std::chrono::milliseconds(1000);
  while (!stopping_) {
    web::client::read_event_stream(request, [&](const web::client::StreamEvent& event) {
      take_event(event.data);
      return !stopping_.load();
    });
    if (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool FrameStream::wait_newer(uint64_t after_version, StreamedFrame& frame, int timeout_ms) {
  std::unique_lock<std::mutex> guard(mutex_);
  if (!arrived_.wait_for(guard, std::chrono::milliseconds(timeout_ms),
                         [&] { return latest_.version > after_version; })) {
    return false;
  }
  for (const StreamedFrame& kept : recent_) {
    if (kept.version > after_version) {
      frame = kept;
      return true;
    }
  }
  frame = latest_;
  return true;
}

StreamedFrame FrameStream::latest() {
  std::lock_guard<std::mutex> guard(mutex_);
  return latest_;
}

}  // namespace sb::bench
