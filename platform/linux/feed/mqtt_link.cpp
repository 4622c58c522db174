#include "feed/mqtt_link.h"

#include <fcntl.h>
#include <mosquitto.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "support/option_file.h"
#include "web/json_text.h"

namespace sb::feed {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* system_ca_folder = "/etc/ssl/certs";
// While connecting the library's own steps (TLS handshake) are driven this often.
constexpr int connecting_poll_ms = 20;
// Connected and idle: often enough for the keep-alive pings.
constexpr int idle_poll_ms = 500;

void init_library_once() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

std::string seconds_text(std::chrono::milliseconds delay) {
  const double seconds = static_cast<double>(delay.count()) / 1000.0;
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

}  // namespace

std::string ca_file_problem(const std::string& file) {
  const OpenedOptionFile opened = open_option_file(file, {O_RDONLY, IfMissing::refuse});
  return opened.ok() ? std::string() : "CA file " + opened.error;
}

MqttLink::MqttLink(LinkSettings settings, ProblemSink problem)
    : settings_(std::move(settings)),
      problem_(std::move(problem)),
      address_text_(feed_address_text(settings_.address)),
      state_topic_(settings_.address.prefix + "/state"),
      events_topic_(settings_.address.prefix + "/events"),
      status_topic_(settings_.address.prefix + "/status"),
      wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      retry_delay_(settings_.first_retry),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

MqttLink::~MqttLink() {
  thread_.request_stop();
  wake();
  thread_.join_until(Clock::time_point::max());
  if (client_ != nullptr) mosquitto_destroy(client_);
  if (wake_fd_ >= 0) close(wake_fd_);
}

void MqttLink::wake() {
  const uint64_t one = 1;
  if (wake_fd_ >= 0 && write(wake_fd_, &one, sizeof one) < 0) {
    // The counter is full only when the thread has not read it for 2^64 wakes: it is awake.
  }
}

void MqttLink::accept(const EventEntry& entry) {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    waiting_.push_back(entry);
    while (waiting_.size() > settings_.queue_capacity) {
      waiting_.pop_front();
      ++report_.dropped;
    }
  }
  wake();
}

void MqttLink::state(const std::string& document) {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    state_ = document;
    state_sent_ = false;
  }
  wake();
}

bool MqttLink::connected() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return report_.connections > 0 && !done_ && phase_ == Phase::connected;
}

LinkReport MqttLink::report() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  LinkReport report = report_;
  report.undelivered = waiting_.size() + in_flight_.size();
  return report;
}

LinkReport MqttLink::finish(std::chrono::milliseconds patience) {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    finishing_ = true;
    finish_deadline_ = Clock::now() + patience;
  }
  wake();
  const bool ended = thread_.join_until(Clock::now() + patience + std::chrono::milliseconds(50));
  LinkReport ending = report();
  ending.abandoned = !ended;
  ending.out_of_memory = *out_of_memory_;
  return ending;
}

std::string MqttLink::status_document(bool online, bool ended) const {
  std::string text = online ? "{\"online\":true" : "{\"online\":false";
  text += ",\"program\":";
  web::append_json_string(text, settings_.program);
  if (ended) text += ",\"ended\":true";
  text += ",\"events_dropped\":" + std::to_string(report_.dropped) + "}";
  return text;
}

std::string MqttLink::reason_of(int rc, int saved_errno) const {
  if (refused_ != 0)
    return std::string("the broker refused: ") + mosquitto_connack_string(refused_);
  if (rc == MOSQ_ERR_ERRNO) return std::strerror(saved_errno);
  if (rc == MOSQ_ERR_TLS) {
    return last_error_log_.empty() ? "TLS failed" : "TLS failed: " + last_error_log_;
  }
  if (rc == MOSQ_ERR_CONN_LOST) return "the connection was lost";
  return mosquitto_strerror(rc);
}

void MqttLink::publish(const std::string& topic, const std::string& payload, bool retain,
                       int* mid) {
  const int rc = mosquitto_publish(client_, mid, topic.c_str(), static_cast<int>(payload.size()),
                                   payload.data(), 1, retain);
  // A refusal here means the connection is gone; the next loop finds it and starts again.
  if (rc != MOSQ_ERR_SUCCESS && mid != nullptr) *mid = -1;
}

void MqttLink::connect_now() {
  init_library_once();
  refused_ = 0;
  last_error_log_.clear();
  client_ = mosquitto_new(nullptr, true, this);
  if (client_ == nullptr) {
    lose(std::strerror(errno));
    return;
  }
  mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_connect_callback_set(client_, &MqttLink::on_connect);
  mosquitto_publish_callback_set(client_, &MqttLink::on_publish);
  mosquitto_log_callback_set(client_, &MqttLink::on_log);
  const std::string will = status_document(false, false);
  mosquitto_will_set(client_, status_topic_.c_str(), static_cast<int>(will.size()), will.data(), 1,
                     true);
  if (settings_.credentials) {
    mosquitto_username_pw_set(client_, settings_.credentials->username.c_str(),
                              settings_.credentials->password.c_str());
  }
  if (settings_.address.tls) {
    // Looked at again on every connection: the library opens the file itself, and a FIFO put at
    // its name would hold this thread there.
    if (!settings_.ca_file.empty()) {
      if (const std::string problem = ca_file_problem(settings_.ca_file); !problem.empty()) {
        lose(problem);
        return;
      }
    }
    const char* ca_file = settings_.ca_file.empty() ? nullptr : settings_.ca_file.c_str();
    const int rc = mosquitto_tls_set(client_, ca_file, ca_file ? nullptr : system_ca_folder,
                                     nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      lose("the CA certificate cannot be used: " + std::string(mosquitto_strerror(rc)));
      return;
    }
  }
  phase_ = Phase::connecting;
  attempt_deadline_ = Clock::now() + settings_.connect_timeout;
  const int rc = mosquitto_connect_async(client_, settings_.address.host.c_str(),
                                         settings_.address.port, settings_.keepalive_seconds);
  const int saved_errno = errno;
  if (rc != MOSQ_ERR_SUCCESS) lose(reason_of(rc, saved_errno));
}

void MqttLink::lose(const std::string& reason) {
  if (client_ != nullptr) {
    mosquitto_destroy(client_);
    client_ = nullptr;
  }
  phase_ = Phase::idle;
  static thread_local std::minstd_rand jitter(std::random_device{}());
  // Courts that lost the same broker try again spread over a fifth of the delay.
  const auto spread = retry_delay_.count() / 5;
  const auto delay = std::chrono::milliseconds(
      retry_delay_.count() - spread / 2 +
      (spread > 0 ? static_cast<long>(jitter() % static_cast<unsigned long>(spread)) : 0));
  next_attempt_ = Clock::now() + delay;
  retry_delay_ = std::min(retry_delay_ * 2, settings_.last_retry);
  std::size_t waiting = 0;
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    // The unacknowledged events go back to the front of the queue, oldest first.
    std::vector<EventEntry> back;
    for (auto& [mid, entry] : in_flight_) back.push_back(std::move(entry));
    in_flight_.clear();
    std::sort(back.begin(), back.end(),
              [](const EventEntry& a, const EventEntry& b) { return a.seq < b.seq; });
    waiting_.insert(waiting_.begin(), back.begin(), back.end());
    while (waiting_.size() > settings_.queue_capacity) {
      waiting_.pop_front();
      ++report_.dropped;
    }
    waiting = waiting_.size();
    state_sent_ = false;  // sent again, as it stands then, on the next connection
  }
  problem_("feed down: " + address_text_ + ": " + reason + "; trying again in " +
           seconds_text(delay) + " s; " + std::to_string(waiting) + " events wait");
}

void MqttLink::on_connect(mosquitto*, void* self, int rc) {
  auto* link = static_cast<MqttLink*>(self);
  if (rc != 0) {
    link->refused_ = rc;
    return;
  }
  link->phase_ = Phase::connected;
  link->retry_delay_ = link->settings_.first_retry;
  // Announced by pump() once the library has returned: publishing from inside its callback
  // would take its locks in the opposite order to a publish made outside it.
  link->online_due_ = true;
  const std::lock_guard<std::mutex> guard(link->mutex_);
  ++link->report_.connections;
}

void MqttLink::on_publish(mosquitto*, void* self, int mid) {
  auto* link = static_cast<MqttLink*>(self);
  if (mid == link->final_status_mid_) link->final_status_acked_ = true;
  const std::lock_guard<std::mutex> guard(link->mutex_);
  if (link->in_flight_.erase(mid) > 0) ++link->report_.delivered;
}

void MqttLink::on_log(mosquitto*, void* self, int level, const char* text) {
  if ((level & MOSQ_LOG_ERR) != 0 && text != nullptr)
    static_cast<MqttLink*>(self)->last_error_log_ = text;
}

void MqttLink::pump() {
  if (online_due_) {
    online_due_ = false;
    std::string online;
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      online = status_document(true, false);
    }
    publish(status_topic_, online, true, nullptr);
    problem_({});
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (!state_sent_ && state_) {
    const std::string document = *state_;
    state_sent_ = true;
    lock.unlock();
    publish(state_topic_, document, true, nullptr);
    lock.lock();
  }
  while (in_flight_.size() < settings_.max_in_flight && !waiting_.empty()) {
    EventEntry entry = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    int mid = -1;
    publish(events_topic_, entry.line, false, &mid);
    lock.lock();
    if (mid < 0) {
      waiting_.push_front(std::move(entry));
      return;
    }
    in_flight_.emplace(mid, std::move(entry));
  }
}

bool MqttLink::flushed() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return waiting_.empty() && in_flight_.empty() && state_sent_;
}

void MqttLink::close_cleanly() {
  // The offline status goes out before the clean disconnect, after which the broker drops the
  // will.
  std::string offline;
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    offline = status_document(false, true);
  }
  publish(status_topic_, offline, true, &final_status_mid_);
  while (!final_status_acked_ && final_status_mid_ >= 0) {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      if (Clock::now() >= finish_deadline_) break;
    }
    if (mosquitto_loop(client_, 20, 1) != MOSQ_ERR_SUCCESS) break;
  }
  mosquitto_disconnect(client_);
  mosquitto_loop(client_, 0, 1);
}

void MqttLink::run(const std::stop_token& stop) {
  pthread_setname_np(pthread_self(), "sb-link");
  try {
    serve(stop);
  } catch (const std::bad_alloc&) {
    // The link stops here: the feed's watch of out_of_memory() tells the operator, the
    // broker publishes the will (the court offline) once the connection is gone.
    *out_of_memory_ = true;
    if (client_ != nullptr) {
      mosquitto_destroy(client_);
      client_ = nullptr;
    }
    const std::lock_guard<std::mutex> guard(mutex_);
    done_ = true;
  }
}

void MqttLink::serve(const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    bool finishing = false;
    Clock::time_point deadline;
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      finishing = finishing_;
      deadline = finish_deadline_;
    }
    if (finishing) {
      if (phase_ != Phase::connected) break;
      pump();
      if (flushed() || Clock::now() >= deadline) {
        close_cleanly();
        break;
      }
    }
    if (phase_ == Phase::idle && !finishing && Clock::now() >= next_attempt_) connect_now();

    pollfd ready[2] = {{wake_fd_, POLLIN, 0}, {-1, 0, 0}};
    nfds_t count = 1;
    int timeout_ms = idle_poll_ms;
    if (phase_ == Phase::idle) {
      const auto until =
          std::chrono::duration_cast<std::chrono::milliseconds>(next_attempt_ - Clock::now());
      timeout_ms = static_cast<int>(std::clamp<long>(until.count(), 0, idle_poll_ms));
    } else if (const int socket = mosquitto_socket(client_); socket >= 0) {
      ready[1] = {socket,
                  static_cast<short>(POLLIN | (mosquitto_want_write(client_) ? POLLOUT : 0)), 0};
      count = 2;
      if (phase_ == Phase::connecting) timeout_ms = connecting_poll_ms;
    }
    if (finishing) timeout_ms = std::min(timeout_ms, connecting_poll_ms);
    poll(ready, count, timeout_ms);
    uint64_t wakes = 0;
    if (read(wake_fd_, &wakes, sizeof wakes) < 0) {
      // Nothing to read: woken by the socket or the timeout.
    }
    if (phase_ == Phase::idle) continue;

    const int rc = mosquitto_loop(client_, 0, 1);
    const int saved_errno = errno;
    if (rc != MOSQ_ERR_SUCCESS || refused_ != 0) {
      lose(reason_of(rc, saved_errno));
      continue;
    }
    if (phase_ == Phase::connecting && Clock::now() >= attempt_deadline_) {
      lose("no answer within " + seconds_text(settings_.connect_timeout) + " s");
      continue;
    }
    if (phase_ == Phase::connected) pump();
  }
  const std::lock_guard<std::mutex> guard(mutex_);
  done_ = true;
}

}  // namespace sb::feed
