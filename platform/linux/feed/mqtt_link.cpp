#include "feed/mqtt_link.h"

#include <fcntl.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <random>
#include <vector>

#include "feed/mqtt_words.h"
#include "support/counted.h"
#include "support/json_text.h"
#include "support/option_file.h"

namespace sb::feed {
namespace {

using Clock = std::chrono::steady_clock;

// While connecting, or while the relay holds the broker back, the loop looks this often.
constexpr int short_poll_ms = 20;
// Connected and idle: often enough for the keep-alive pings and the acknowledgement deadline.
constexpr int idle_poll_ms = 500;

// "2027-01-15T08:00:00Z", as JavaScript's Date reads it.
std::string utc_time_text(std::time_t when) {
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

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

std::string code_text(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code) & 0xFFu);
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
      relay_(settings_.address, settings_.ca_file),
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
  report.undelivered = waiting_.size();
  for (const auto& [mid, flight] : in_flight_) report.undelivered += flight.what == Sent::event;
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
  append_json_string(text, settings_.program);
  if (ended) text += ",\"ended\":true";
  text += ",\"events_dropped\":" + std::to_string(report_.dropped);
  if (ended) text += ",\"ended_at\":\"" + utc_time_text(std::time(nullptr)) + "\"";
  return text + "}";
}

std::string MqttLink::reason_of(int rc, int saved_errno) const {
  // The broker's own answer first; then what the relay met on the broker's side, which says
  // more than the library's view of the relay.
  if (refused_ != 0) return "the broker refused: " + refusal_words(refused_);
  if (!relay_failure_.empty()) return relay_failure_;
  return library_error_words(rc, saved_errno);
}

bool MqttLink::publish(const std::string& topic, const std::string& payload, bool retain,
                       Flight flight, int* mid) {
  int id = 0;
  const int rc = mosquitto_publish_v5(client_, &id, topic.c_str(), static_cast<int>(payload.size()),
                                      payload.data(), 1, retain, nullptr);
  if (rc == MOSQ_ERR_NO_CONN) return false;  // the next loop finds the loss and starts again
  if (rc != MOSQ_ERR_SUCCESS) {
    // Refused by the library itself (the broker's largest packet is smaller than this message):
    // it is told, and the message is not tried again.
    const std::string why = library_error_words(rc, errno);
    const std::lock_guard<std::mutex> guard(mutex_);
    if (flight.what == Sent::event) {
      ++report_.refused;
      report_.last_refusal = why;
    }
    refusal_notice_ =
        "cannot send " +
        (flight.what == Sent::event
             ? "event " + std::to_string(flight.entry.seq)
             : std::string("the court's ") + (flight.what == Sent::state ? "state" : "status")) +
        " to " + topic + ": " + why;
    if (mid != nullptr) *mid = -1;
    return true;
  }
  if (mid != nullptr) *mid = id;
  flight.sent = Clock::now();
  const std::lock_guard<std::mutex> guard(mutex_);
  in_flight_.emplace(id, std::move(flight));
  return true;
}

void MqttLink::connect_now() {
  init_library_once();
  refused_ = 0;
  relay_failure_.clear();
  if (!relay_.error().empty()) {
    lose(relay_.error());
    return;
  }
  if (settings_.address.tls && !settings_.ca_file.empty()) {
    // Looked at again on every connection: a FIFO put at its name would hold this thread.
    if (const std::string problem = ca_file_problem(settings_.ca_file); !problem.empty()) {
      lose(problem);
      return;
    }
  }
  client_ = mosquitto_new(nullptr, true, this);
  if (client_ == nullptr) {
    lose(std::strerror(errno));
    return;
  }
  mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION,
                       mqtt5_ ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
  mosquitto_connect_v5_callback_set(client_, &MqttLink::on_connect);
  mosquitto_publish_v5_callback_set(client_, &MqttLink::on_publish);
  const std::string will = status_document(false, false);
  mosquitto_will_set(client_, status_topic_.c_str(), static_cast<int>(will.size()), will.data(), 1,
                     true);
  if (settings_.credentials) {
    mosquitto_username_pw_set(client_, settings_.credentials->username.c_str(),
                              settings_.credentials->password.c_str());
  }
  // The library speaks plain MQTT to the relay on the loopback; the relay makes the connection
  // to the broker, with TLS for mqtts://.
  relay_.reset();
  phase_ = Phase::connecting;
  attempt_deadline_ = Clock::now() + settings_.connect_timeout;
  const int rc =
      mosquitto_connect_async(client_, "127.0.0.1", relay_.port(), settings_.keepalive_seconds);
  const int saved_errno = errno;
  if (rc != MOSQ_ERR_SUCCESS) lose(reason_of(rc, saved_errno));
}

void MqttLink::lose(const std::string& reason) {
  const bool was_connected = phase_ == Phase::connected;
  if (client_ != nullptr) {
    mosquitto_destroy(client_);
    client_ = nullptr;
  }
  relay_.reset();
  phase_ = Phase::idle;
  // Only a connection that lasted starts the delays anew: a broker that takes the connection
  // and closes it at once is tried less and less often, like one that is away.
  if (was_connected && Clock::now() - connected_at_ >= settings_.lasting_connection) {
    retry_delay_ = settings_.first_retry;
  }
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
    for (auto& [mid, flight] : in_flight_) {
      if (flight.what == Sent::event) back.push_back(std::move(flight.entry));
    }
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
  tell("feed down: " + address_text_ + ": " + reason + "; trying again in " + seconds_text(delay) +
       " s; " + counted(waiting, "event waits", "events wait"));
}

void MqttLink::tell(const std::string& notice) {
  if (notice == told_) return;
  told_ = notice;
  problem_(notice);
}

void MqttLink::on_connect(mosquitto*, void* self, int rc, int, const mosquitto_property*) {
  auto* link = static_cast<MqttLink*>(self);
  if (rc != 0) {
    link->refused_ = rc;
    return;
  }
  link->phase_ = Phase::connected;
  link->connected_at_ = Clock::now();
  // Announced by pump() once the library has returned: publishing from inside its callback
  // would take its locks in the opposite order to a publish made outside it.
  link->online_due_ = true;
  const std::lock_guard<std::mutex> guard(link->mutex_);
  ++link->report_.connections;
}

void MqttLink::on_publish(mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
  auto* link = static_cast<MqttLink*>(self);
  if (mid == link->final_status_mid_) link->final_status_acked_ = true;
  const std::lock_guard<std::mutex> guard(link->mutex_);
  const auto found = link->in_flight_.find(mid);
  if (found == link->in_flight_.end()) return;
  const Flight& flight = found->second;
  // MQTT 5: a reason code of 0x80 or more is a refusal, final; the message is not sent again.
  if (reason >= MQTT_RC_UNSPECIFIED) {
    const std::string why = publish_refusal_words(reason) + " (" + code_text(reason) + ")";
    const std::string topic = flight.what == Sent::event   ? link->events_topic_
                              : flight.what == Sent::state ? link->state_topic_
                                                           : link->status_topic_;
    link->refusal_notice_ =
        "the broker refused " +
        (flight.what == Sent::event
             ? "event " + std::to_string(flight.entry.seq)
             : std::string("the court's ") + (flight.what == Sent::state ? "state" : "status")) +
        " on " + topic + ": " + why;
    if (flight.what == Sent::event) {
      ++link->report_.refused;
      link->report_.last_refusal = why;
    }
  } else if (flight.what == Sent::event) {
    ++link->report_.delivered;
    link->refusal_notice_.clear();
  }
  link->in_flight_.erase(found);
}

std::string MqttLink::connected_notice(Clock::time_point now) const {
  std::vector<std::string> parts;
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (!refusal_notice_.empty()) parts.push_back(refusal_notice_);
    std::size_t late = 0;
    std::optional<uint64_t> oldest_event;
    for (const auto& [mid, flight] : in_flight_) {
      if (now - flight.sent < settings_.ack_timeout) continue;
      ++late;
      if (flight.what == Sent::event && (!oldest_event || flight.entry.seq < *oldest_event)) {
        oldest_event = flight.entry.seq;
      }
    }
    if (late > 0) {
      parts.push_back(
          "the broker has not acknowledged " + std::to_string(late) +
          (late == 1 ? " message" : " messages") + " for " + seconds_text(settings_.ack_timeout) +
          " s" +
          (oldest_event ? " (the oldest: event " + std::to_string(*oldest_event) + ")" : ""));
    }
  }
  if (relay_.held_back()) {
    parts.push_back("the broker sends more packets than a court needs; they are read slowly");
  }
  if (!mqtt5_) {
    parts.push_back("the broker speaks only MQTT 3.1.1, which cannot tell a message it refuses");
  }
  if (parts.empty()) return {};
  std::string text = "feed: " + address_text_ + ": ";
  for (std::size_t index = 0; index < parts.size(); ++index) {
    if (index > 0) text += "; ";
    text += parts[index];
  }
  return text;
}

void MqttLink::pump() {
  if (online_due_) {
    online_due_ = false;
    std::string online;
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      online = status_document(true, false);
    }
    publish(status_topic_, online, true, {Sent::status, {}, {}}, nullptr);
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (!state_sent_ && state_) {
    const std::string document = *state_;
    state_sent_ = true;
    lock.unlock();
    if (!publish(state_topic_, document, true, {Sent::state, {}, {}}, nullptr)) {
      lock.lock();
      state_sent_ = false;
      return;
    }
    lock.lock();
  }
  const auto events_in_flight = [this] {
    return static_cast<std::size_t>(
        std::count_if(in_flight_.begin(), in_flight_.end(),
                      [](const auto& flight) { return flight.second.what == Sent::event; }));
  };
  while (events_in_flight() < settings_.max_in_flight && !waiting_.empty()) {
    EventEntry entry = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    const std::string line = entry.line;
    const bool taken = publish(events_topic_, line, false, {Sent::event, entry, {}}, nullptr);
    lock.lock();
    if (!taken) {
      waiting_.push_front(std::move(entry));
      return;
    }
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
  publish(status_topic_, offline, true, {Sent::status, {}, {}}, &final_status_mid_);
  std::vector<pollfd> fds;
  while (!final_status_acked_ && final_status_mid_ >= 0) {
    {
      const std::lock_guard<std::mutex> guard(mutex_);
      if (Clock::now() >= finish_deadline_) break;
    }
    fds.clear();
    relay_.watch(fds);
    poll(fds.data(), fds.size(), short_poll_ms);
    if (!relay_.step(fds, Clock::now()).empty()) break;
    if (mosquitto_loop(client_, 0, 1) != MOSQ_ERR_SUCCESS) break;
  }
  // The DISCONNECT goes through the relay to the broker before the relay lets go, so that the
  // broker drops the will instead of publishing it over the ended status.
  mosquitto_disconnect(client_);
  const auto give_up = Clock::now() + std::chrono::milliseconds(300);
  while (relay_.connected() && Clock::now() < give_up) {
    mosquitto_loop(client_, 0, 1);  // writes the DISCONNECT, then closes its socket
    fds.clear();
    relay_.watch(fds);
    poll(fds.data(), fds.size(), 10);
    if (!relay_.step(fds, Clock::now()).empty()) break;
  }
}

void MqttLink::run(const std::stop_token& stop) {
  pthread_setname_np(pthread_self(), "sb-link");
  try {
    serve(stop);
  } catch (const std::bad_alloc&) {
    // The link stops here: the feed's watch of the flag tells the operator, the broker
    // publishes the will (the court offline) once the connection is gone.
    *out_of_memory_ = true;
    if (client_ != nullptr) {
      mosquitto_destroy(client_);
      client_ = nullptr;
    }
    relay_.reset();
    const std::lock_guard<std::mutex> guard(mutex_);
    done_ = true;
  }
}

void MqttLink::serve(const std::stop_token& stop) {
  std::vector<pollfd> fds;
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

    fds.clear();
    fds.push_back({wake_fd_, POLLIN, 0});
    int timeout_ms = idle_poll_ms;
    if (phase_ == Phase::idle) {
      const auto until =
          std::chrono::duration_cast<std::chrono::milliseconds>(next_attempt_ - Clock::now());
      timeout_ms = static_cast<int>(std::clamp<long>(until.count(), 0, idle_poll_ms));
    } else {
      if (const int socket = mosquitto_socket(client_); socket >= 0) {
        fds.push_back({socket,
                       static_cast<short>(POLLIN | (mosquitto_want_write(client_) ? POLLOUT : 0)),
                       0});
      }
      relay_.watch(fds);
      if (phase_ == Phase::connecting || relay_.held_back()) timeout_ms = short_poll_ms;
    }
    if (finishing) timeout_ms = std::min(timeout_ms, short_poll_ms);
    poll(fds.data(), fds.size(), timeout_ms);
    uint64_t wakes = 0;
    if (read(wake_fd_, &wakes, sizeof wakes) < 0) {
      // Nothing to read: woken by a socket or the timeout.
    }
    if (phase_ == Phase::idle) continue;

    const Clock::time_point now = Clock::now();
    relay_failure_ = relay_.step(fds, now);
    const int rc = mosquitto_loop(client_, 0, 1);
    const int saved_errno = errno;
    if (!relay_failure_.empty() || rc != MOSQ_ERR_SUCCESS || refused_ != 0) {
      if (mqtt5_ && (refused_ == CONNACK_REFUSED_PROTOCOL_VERSION ||
                     refused_ == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION)) {
        // A broker of MQTT 3.1.1: connected to with that at once.
        mqtt5_ = false;
        lose("the broker speaks only MQTT 3.1.1; connecting with it");
        next_attempt_ = Clock::now();
        continue;
      }
      lose(reason_of(rc, saved_errno));
      continue;
    }
    if (phase_ == Phase::connecting && now >= attempt_deadline_) {
      lose("no answer within " + seconds_text(settings_.connect_timeout) + " s");
      continue;
    }
    if (phase_ == Phase::connected) {
      pump();
      tell(connected_notice(now));
    }
  }
  const std::lock_guard<std::mutex> guard(mutex_);
  done_ = true;
}

}  // namespace sb::feed
