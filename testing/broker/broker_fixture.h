#pragma once
// A real Mosquitto broker for a test: started on a free loopback port with a config of its own in
// a folder of its own, stopped (or killed and started again on the same port) by the test; and
// a subscriber that collects what the broker delivers.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

namespace sb::test {

struct BrokerSettings {
  bool password = false;    // a password file with the account court / secret
  bool tls = false;         // a TLS listener with a certificate made by openssl
  bool websockets = false;  // a second listener for browsers
  std::string http_dir;     // served by the WebSocket listener
  std::string acl = {};     // the access rules of the first listener, as Mosquitto's acl_file
};

class Broker {
 public:
  explicit Broker(BrokerSettings settings = {});
  ~Broker();
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;

  bool start();  // on the same ports as before when started again
  void kill();   // SIGKILL, as a broker that vanishes
  uint16_t port() const { return port_; }
  uint16_t websocket_port() const { return websocket_port_; }
  const std::filesystem::path& folder() const { return folder_; }
  // The CA certificate that signed the TLS listener's.
  std::filesystem::path ca_file() const { return folder_ / "ca.pem"; }
  std::string log() const;
  // CPU time (user + system) the broker has used so far, in seconds.
  double cpu_seconds() const;

 private:
  BrokerSettings settings_;
  std::filesystem::path folder_;
  uint16_t port_ = 0;
  uint16_t websocket_port_ = 0;
  pid_t pid_ = -1;
};

struct Received {
  std::string topic;
  std::string payload;
  bool retained = false;
};

class Subscriber {
 public:
  Subscriber(uint16_t port, const std::string& pattern, const std::string& username = {},
             const std::string& password = {});
  ~Subscriber();
  bool connected() const;
  std::vector<Received> messages() const;
  // Waits until a message satisfies the test, or the timeout passes.
  template <typename Test>
  bool wait_for(Test test, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] {
      for (const Received& message : messages_) {
        if (test(message)) return true;
      }
      return false;
    });
  }

 private:
  static void on_message(mosquitto*, void* self, const void* message);
  mosquitto* client_ = nullptr;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<Received> messages_;
  bool connected_ = false;
};

}  // namespace sb::test
