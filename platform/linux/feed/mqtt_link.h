#pragma once
// The court's link to the venue's broker, through libmosquitto, on a thread of its own: the
// match state as the retained message PREFIX/state whenever it changes, every event on
// PREFIX/events at QoS 1, and PREFIX/status, retained, saying whether the court is online (and,
// after "x", that it ended and when, in UTC); the broker publishes the offline status itself
// (the will) when the court vanishes.
//
// MQTT 5 where the broker speaks it, so that every publish is answered with a reason code: one
// the broker refuses (its access rules deny the prefix) is told on the notice line while the
// match runs. A broker that speaks only MQTT 3.1.1 is connected to with it, and the notice
// says that it cannot tell a refusal. A publish not acknowledged within ack_timeout is told
// too. The bytes pass through a relay of the court's own (broker_relay.h), so that what the
// broker sends is bounded in size and in rate whatever it is, or whoever answers in its place.
//
// The broker going away never reaches the tick or the watcher: the link tries again after
// 0.5 s, then twice as long each time up to 8 s (a connection that closes at once included:
// the delay starts again from 0.5 s only after a connection that lasted); meanwhile the events
// wait in a queue of at most queue_capacity. When it is full the oldest waiting event is
// dropped and counted, so that the newest ones, nearest the state a reader sees, are kept; the
// sequence numbers show every gap. An event handed to the broker counts as delivered once the
// broker has acknowledged it; one still unacknowledged when the connection is lost is sent again
// on the next.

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

#include "feed/broker_relay.h"
#include "feed/credentials.h"
#include "feed/feed_address.h"
#include "log/match_watcher.h"
#include "support/bounded_thread.h"

struct mosquitto;
struct mqtt5__property;
typedef struct mqtt5__property mosquitto_property;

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
  // A publish the broker has not acknowledged for this long is told on the notice line.
  std::chrono::milliseconds ack_timeout{10000};
  // A connection that lasted this long counts as made: the next loss starts the delays anew.
  std::chrono::milliseconds lasting_connection{10000};
};

struct LinkReport {
  uint64_t delivered = 0;      // events the broker acknowledged
  uint64_t dropped = 0;        // events dropped from the full queue
  uint64_t undelivered = 0;    // events still waiting or unacknowledged at the end
  uint64_t connections = 0;    // connections the broker accepted
  uint64_t refused = 0;        // events the broker refused (MQTT 5's reason codes)
  std::string last_refusal;    // why, of the last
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
  enum class Sent : uint8_t { event, state, status };
  struct Flight {
    Sent what = Sent::event;
    EventEntry entry;  // of an event
    std::chrono::steady_clock::time_point sent;
  };

  void run(const std::stop_token& stop);
  void serve(const std::stop_token& stop);
  void connect_now();
  void lose(const std::string& reason);
  void pump();
  bool flushed() const;
  void close_cleanly();
  // Hands a message to the library; false when it cannot take it now (not connected).
  bool publish(const std::string& topic, const std::string& payload, bool retain, Flight flight,
               int* mid);
  void wake();
  std::string status_document(bool online, bool ended) const;
  std::string reason_of(int rc, int saved_errno) const;
  // The notice while connected: refusals, publishes waiting for their answer, a broker of
  // MQTT 3.1.1, a broker held back; "" when there is nothing to tell.
  std::string connected_notice(std::chrono::steady_clock::time_point now) const;
  void tell(const std::string& notice);

  static void on_connect(mosquitto* client, void* self, int rc, int flags,
                         const mosquitto_property* properties);
  static void on_publish(mosquitto* client, void* self, int mid, int reason,
                         const mosquitto_property* properties);

  const LinkSettings settings_;
  const ProblemSink problem_;
  const std::string address_text_;
  const std::string state_topic_;
  const std::string events_topic_;
  const std::string status_topic_;
  int wake_fd_ = -1;

  // The link thread's own.
  BrokerRelay relay_;
  mosquitto* client_ = nullptr;
  std::atomic<Phase> phase_{Phase::idle};  // read by connected() from other threads
  std::chrono::steady_clock::time_point attempt_deadline_;
  std::chrono::steady_clock::time_point next_attempt_;
  std::chrono::steady_clock::time_point connected_at_;
  std::chrono::milliseconds retry_delay_;
  bool mqtt5_ = true;        // false once the broker has shown it speaks only MQTT 3.1.1
  int refused_ = 0;          // the broker's refusal of the last attempt
  bool online_due_ = false;  // connected, the online status not yet published
  std::string relay_failure_;
  std::string told_;  // the notice as last told
  int final_status_mid_ = -1;
  bool final_status_acked_ = false;

  // Shared with the watcher and the finisher.
  mutable std::mutex mutex_;
  std::deque<EventEntry> waiting_;
  std::map<int, Flight> in_flight_;  // by message id
  std::optional<std::string> state_;
  bool state_sent_ = true;
  bool finishing_ = false;
  bool done_ = false;
  std::chrono::steady_clock::time_point finish_deadline_;
  std::string refusal_notice_;  // the last refusal, until a later event is taken
  LinkReport report_;
  const std::shared_ptr<std::atomic<bool>> out_of_memory_ = std::make_shared<std::atomic<bool>>();
  BoundedThread thread_;  // last: starts after every member above is ready
};

}  // namespace sb::feed
