#include "viewer_crowd.h"

#include "event_stream_client.h"

namespace sb::bench {

ViewerCrowd::ViewerCrowd(const ViewerPlan& plan)
    : records_(static_cast<std::size_t>(plan.viewers)) {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const std::string source =
        "127.0." + std::to_string(plan.net) + "." + std::to_string(1 + i % 250);
    threads_.emplace_back([this, i, port = plan.port, source] { watch(i, port, source); });
  }
}

ViewerCrowd::~ViewerCrowd() { stop(); }

void ViewerCrowd::open_gate() {
  opened_at_ = std::chrono::steady_clock::now();
  gate_open_ = true;
}

bool ViewerCrowd::wait_all_watching(std::chrono::milliseconds within) const {
  const auto give_up = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < give_up) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      bool all = true;
      for (const ViewerRecord& record : records_) all = all && record.first_frame_ms >= 0;
      if (all) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

uint64_t ViewerCrowd::received() const {
  std::lock_guard<std::mutex> guard(mutex_);
  uint64_t sum = 0;
  for (const ViewerRecord& record : records_) sum += record.received;
  return sum;
}

uint64_t ViewerCrowd::missing() const {
  std::lock_guard<std::mutex> guard(mutex_);
  uint64_t sum = 0;
  for (const ViewerRecord& record : records_) sum += record.missing;
  return sum;
}

std::vector<ViewerRecord> ViewerCrowd::stop() {
  stopping_ = true;
  gate_open_ = true;
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  std::lock_guard<std::mutex> guard(mutex_);
  return records_;
}

void ViewerCrowd::watch(std::size_t index, uint16_t port, const std::string& source) {
  while (!gate_open_) std::this_thread::sleep_for(std::chrono::microseconds(200));
  if (stopping_) return;
  web::client::StreamRequest request;
  request.port = port;
  request.source = source;
  request.read_timeout = std::chrono::seconds(10);
  uint64_t last = 0;
  const web::client::StreamResult result = web::client::read_event_stream(
      request,
      [&](const web::client::StreamEvent& event) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> guard(mutex_);
        ViewerRecord& record = records_[index];
        if (record.received == 0) {
          record.first_frame_ms =
              std::chrono::duration<double, std::milli>(now - opened_at_).count();
        } else if (event.id > last + 1) {
          record.missing += event.id - last - 1;
        }
        last = event.id;
        ++record.received;
        return !stopping_.load();
      },
      [&](int status) {
        std::lock_guard<std::mutex> guard(mutex_);
        records_[index].connected = status == 200;
      });
  std::lock_guard<std::mutex> guard(mutex_);
  records_[index].lost = result.end != web::client::StreamEnd::stopped;
}

}  // namespace sb::bench
