#include "broker_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "loopback_port.h"

extern char** environ;

namespace sb::test {
namespace {

// Runs a command without a shell, its output to the log; true when it exits 0.
bool run(const std::vector<std::string>& words, const std::filesystem::path& log) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t child = 0;
  const int rc = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool accepts(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

void make_certificates(const std::filesystem::path& folder) {
  const auto at = [&](const char* name) { return (folder / name).string(); };
  const std::filesystem::path log = folder / "openssl.log";
  std::ofstream(folder / "server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
  run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
       "-nodes", "-keyout", at("ca.key"), "-out", at("ca.pem"), "-days", "2", "-subj",
       "/CN=scoreboard test CA"},
      log);
  run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
       "-keyout", at("server.key"), "-out", at("server.csr"), "-subj", "/CN=localhost"},
      log);
  run({"openssl", "x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey",
       at("ca.key"), "-CAcreateserial", "-out", at("server.pem"), "-days", "2", "-extfile",
       at("server.ext")},
      log);
}

}  // namespace

Broker::Broker(BrokerSettings settings) : settings_(std::move(settings)) {
  char folder[] = "/tmp/sb-broker-XXXXXX";
  folder_ = mkdtemp(folder);
  port_ = free_loopback_port();
  if (settings_.websockets) websocket_port_ = free_loopback_port();
  if (settings_.tls) make_certificates(folder_);
  std::ofstream config(folder_ / "mosquitto.conf");
  // Run as root, the broker would drop to its own user, who cannot read this folder.
  if (const passwd* user = getpwuid(geteuid()); user != nullptr)
    config << "user " << user->pw_name << "\n";
  config << "persistence false\nper_listener_settings true\nlog_type all\n";
  config << "listener " << port_ << " 127.0.0.1\n";
  if (settings_.tls) {
    config << "cafile " << (folder_ / "ca.pem").string() << "\ncertfile "
           << (folder_ / "server.pem").string() << "\nkeyfile " << (folder_ / "server.key").string()
           << "\n";
  }
  if (settings_.password) {
    const std::filesystem::path passwords = folder_ / "passwords";
    run({"mosquitto_passwd", "-c", "-b", passwords.string(), "court", "secret"},
        folder_ / "passwd.log");
    config << "allow_anonymous false\npassword_file " << passwords.string() << "\n";
  } else {
    config << "allow_anonymous true\n";
  }
  if (!settings_.acl.empty()) {
    std::ofstream(folder_ / "acl") << settings_.acl;
    config << "acl_file " << (folder_ / "acl").string() << "\n";
  }
  if (settings_.websockets) {
    config << "listener " << websocket_port_
           << " 127.0.0.1\nprotocol websockets\nallow_anonymous true\n";
    if (!settings_.http_dir.empty()) config << "http_dir " << settings_.http_dir << "\n";
  }
}

Broker::~Broker() {
  kill();
  std::filesystem::remove_all(folder_);
}

bool Broker::start() {
  const std::string config = (folder_ / "mosquitto.conf").string();
  const std::string log = (folder_ / "broker.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  char name[] = "mosquitto";
  char flag[] = "-c";
  std::vector<char*> argv{name, flag, const_cast<char*>(config.c_str()), nullptr};
  const int rc = posix_spawnp(&pid_, name, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = -1;
    return false;
  }
  for (int tries = 0; tries < 500; ++tries) {
    if (accepts(port_) && (websocket_port_ == 0 || accepts(websocket_port_))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void Broker::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string Broker::log() const {
  std::ifstream in(folder_ / "broker.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double Broker::cpu_seconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14 || number == 15) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Subscriber::Subscriber(uint16_t port, const std::string& pattern, const std::string& username,
                       const std::string& password) {
  mosquitto_lib_init();
  client_ = mosquitto_new(nullptr, true, this);
  if (!username.empty()) mosquitto_username_pw_set(client_, username.c_str(), password.c_str());
  mosquitto_message_callback_set(
      client_, [](mosquitto* client, void* self, const mosquitto_message* message) {
        on_message(client, self, message);
      });
  mosquitto_connect_callback_set(client_, [](mosquitto*, void* self, int rc) {
    auto* subscriber = static_cast<Subscriber*>(self);
    const std::lock_guard<std::mutex> guard(subscriber->mutex_);
    subscriber->connected_ = rc == 0;
  });
  mosquitto_connect(client_, "127.0.0.1", port, 30);
  mosquitto_subscribe(client_, nullptr, pattern.c_str(), 1);
  mosquitto_loop_start(client_);
}

Subscriber::~Subscriber() {
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
  mosquitto_destroy(client_);
}

bool Subscriber::connected() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return connected_;
}

void Subscriber::on_message(mosquitto*, void* self, const void* raw) {
  const auto* message = static_cast<const mosquitto_message*>(raw);
  auto* subscriber = static_cast<Subscriber*>(self);
  {
    const std::lock_guard<std::mutex> guard(subscriber->mutex_);
    subscriber->messages_.push_back({message->topic,
                                     std::string(static_cast<const char*>(message->payload),
                                                 static_cast<std::size_t>(message->payloadlen)),
                                     message->retain});
  }
  subscriber->arrived_.notify_all();
}

std::vector<Received> Subscriber::messages() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return messages_;
}

}  // namespace sb::test
