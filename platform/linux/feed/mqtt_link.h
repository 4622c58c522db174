#pragma once
// The court's link to the venue's broker, through libmosquitto, on a thread of its own: the
// match state as the retained message PREFIX/state whenever it changes, every event on
// PREFIX/events at QoS 1, and PREFIX/status, retained, saying whether the court is online; the
// broker publishes the offline status itself (the will) when the court vanishes.
//
// The broker going away never reaches the tick or the watcher: the link tries again after
// 0.5 s, then twice as long each time up to 8 s; meanwhile the events wait in a queue of at most
// queue_capacity. When it is full the oldest waiting event is dropped and counted, so that the
// newest ones, nearest the state a reader sees, are kept; the sequence numbers show every gap.
// An event handed to the broker counts as delivered once the broker has acknowledged it; one
// still unacknowledged when the connection is lost is sent again on the next.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "feed/credentials.h"
#include "feed/feed_address.h"
#include "log/match_watcher.h"
#include "support/bounded_thread.h"

struct mosquitto;

namespace sb::feed {

struct LinkSettings {
  FeedAddress address;
  std::optional<FeedCredentials> credentials;
  std::string ca_file;  // for mqtts://: the CA certificate to trust; empty: the system's
  std::string program;  // named in the status messages
  std::size_t queue_capacity = 1000;
  std::size_t max_in_flight = 20;
  std::chrono::milliseconds first_retry{500};
  std::chrono::milliseconds last_retry{8000};
  std::chrono::milliseconds connect_timeout{10000};
  int keepalive_seconds = 10;
};

struct LinkReport {
  uint64_t delivered = 0;      // events the broker acknowledged
  uint64_t dropped = 0;        // events dropped from the full queue
  uint64_t undelivered = 0;    // events still waiting or unacknowledged at the end
  uint64_t connections = 0;    // connections the broker accepted
  bool out_of_memory = false;  // the link's thread found no memory and stopped there
  bool abandoned = false;      // its thread was still in a call at the end: it is left running
};

// Why the CA file cannot be used, naming it: not a regular file (a FIFO would hold the link's
// thread in its open for ever), a link, unreadable. Empty when it can.
std::string ca_file_problem(const std::string& file);

class MqttLink final : public EventSink {
 public:
  // problem: the live notice's text while the link is down, "" once it is up again.
  using ProblemSink = std::function<void(const std::string& problem)>;

  MqttLink(LinkSettings settings, ProblemSink problem);
  ~MqttLink() override;
  MqttLink(const MqttLink&) = delete;
  MqttLink& operator=(const MqttLink&) = delete;

  void accept(const EventEntry& entry) override;
  // The newest state document; only the newest is sent.
  void state(const std::string& document);
  // While connected: sends what waits and the offline status, waits for the broker's
  // acknowledgements for at most patience, and disconnects. Not connected: gives up at once. A
  // thread held in a call for longer (a name lookup that does not come back) is left running
  // (report.abandoned): the link must then not be destroyed.
  LinkReport finish(std::chrono::milliseconds patience);
  // Set when the link's thread found no memory and stopped; it outlives the link, so that a
  // watch of it may read it after the end.
  std::shared_ptr<const std::atomic<bool>> out_of_memory_flag() const { return out_of_memory_; }

  bool connected() const;
  LinkReport report() const;

 private:
  enum class Phase : uint8_t { idle, connecting, connected };

  void run(const std::stop_token& stop);
  void serve(const std::stop_token& stop);
  void connect_now();
  void lose(const std::string& reason);
  void pump();
  bool flushed() const;
  void close_cleanly();
  void publish(const std::string& topic, const std::string& payload, bool retain, int* mid);
  void wake();
  std::string status_document(bool online, bool ended) const;
  std::string reason_of(int rc, int saved_errno) const;

  static void on_connect(mosquitto* client, void* self, int rc);
  static void on_publish(mosquitto* client, void* self, int mid);
  static void on_log(mosquitto* client, void* self, int level, const char* text);

  const LinkSettings settings_;
  const ProblemSink problem_;
  const std::string address_text_;
  const std::string state_topic_;
  const std::string events_topic_;
  const std::string status_topic_;
  int wake_fd_ = -1;

  // The link thread's own.
  mosquitto* client_ = nullptr;
  std::atomic<Phase> phase_{Phase::idle};  // read by connected() from other threads
  std::chrono::steady_clock::time_point attempt_deadline_;
  std::chrono::steady_clock::time_point next_attempt_;
  std::chrono::milliseconds retry_delay_;
  int refused_ = 0;          // the broker's refusal of the last attempt
  bool online_due_ = false;  // connected, the online status not yet published
  std::string last_error_log_;
  int final_status_mid_ = -1;
  bool final_status_acked_ = false;

  // Shared with the watcher and the finisher.
  mutable std::mutex mutex_;
  std::deque<EventEntry> waiting_;
  std::map<int, EventEntry> in_flight_;  // by message id
  std::optional<std::string> state_;
  bool state_sent_ = true;
  bool finishing_ = false;
  bool done_ = false;
  std::chrono::steady_clock::time_point finish_deadline_;
  LinkReport report_;
  const std::shared_ptr<std::atomic<bool>> out_of_memory_ = std::make_shared<std::atomic<bool>>();
  BoundedThread thread_;  // last: starts after every member above is ready
};

}  // namespace sb::feed
