#include "web/web_view.h"

#include <microhttpd.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "web/connection_budget.h"
#include "web/event_stream.h"
#include "web/fixed_responses.h"
#include "web/listen_socket.h"
#include "web/request_deadlines.h"

namespace sb::web {
namespace {

// The kernel's send buffer for each connection: some 150 frames, far more than a browser that
// keeps up ever has in flight, and all of any page file, so that a file is sent at once.
constexpr int send_buffer_bytes = 64 * 1024;
// Stopping gives the streams this long to send what they hold (the program's last frame); a
// stream that cannot take it at once is closed without it.
constexpr std::chrono::milliseconds stream_drain_limit{20};
// Fewer connections than this and the view is not worth starting.
constexpr std::size_t least_connections = 8;
// Deadline slots beyond the connection limit, for connections the library has let go of but not
// yet reported closed.
constexpr std::size_t spare_deadline_slots = 16;
// Limits of the request head checked once it is whole (the whole head is bounded while it
// arrives by ServerLimits::request_memory).
constexpr std::size_t longest_target = 8 * 1024;
constexpr std::size_t longest_header = 8 * 1024;
constexpr std::size_t most_headers = 64;

constexpr const char* json_type = "application/json";

struct HeadShape {
  std::size_t count = 0;
  std::size_t longest = 0;
};

MHD_Result measure_header(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto& shape = *static_cast<HeadShape*>(cls);
  ++shape.count;
  const std::size_t line = std::strlen(key) + 2 + (value != nullptr ? std::strlen(value) : 0);
  shape.longest = std::max(shape.longest, line);
  return MHD_YES;
}

bool carries_body(MHD_Connection* connection) {
  if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING) !=
      nullptr) {
    return true;
  }
  const char* length =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
  return length != nullptr && std::string_view(length) != "0";
}

// Paths are matched exactly as they were sent: no percent sequence is decoded into a path the
// view serves.
size_t keep_escapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

int milliseconds_until(std::chrono::steady_clock::duration wait) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  return static_cast<int>(std::min<long long>(ms, 60'000));
}

}  // namespace

struct WebView::Server {
  Server(SnapshotChannel& snapshots, ProgramFacts program, WebConfig settings)
      : channel(snapshots),
        facts(program),
        config(std::move(settings)),
        feed(snapshots, std::move(program), config.limits,
             {[this] { poke(); }, [this] { fail(); }}) {}

  bool start(std::string& error);
  void stop();
  void poll_loop();
  void finish();
  void fail();
  // Wakes the polling thread: streams were resumed, or it must stop.
  void poke();

  // The library's calls, each on the polling thread.
  static MHD_Result answer(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char* version, const char* upload_data,
                           size_t* upload_size, void** request_state);
  static void notify_connection(void* cls, MHD_Connection* connection, void** socket_context,
                                MHD_ConnectionNotificationCode code);
  MHD_Result route(MHD_Connection* connection, std::string_view url, bool head);
  MHD_Result queue(MHD_Connection* connection, unsigned status, MHD_Response* response);
  MHD_Result queue_document(MHD_Connection* connection, const std::string& body);

  SnapshotChannel& channel;
  const ProgramFacts facts;
  const WebConfig config;
  FrameFeed feed;
  std::optional<FixedResponses> responses;
  std::optional<RequestDeadlines> deadlines;
  MHD_Daemon* daemon = nullptr;
  int wake_fd = -1;
  std::thread poller;
  uint16_t bound_port = 0;
  std::size_t connection_limit = 0;
  std::atomic<bool> stopping{false};
  std::atomic<bool> failed{false};
  std::atomic<int> open_streams{0};
  std::atomic<uint64_t> open_connections{0};
  std::atomic<uint64_t> requests_cut{0};
};

bool WebView::Server::start(std::string& error) {
  const std::string where = address_text(config.host, config.port);
  connection_limit = connection_budget(config.server.max_connections);
  if (connection_limit < least_connections) {
    error =
        "web view: too few file descriptors left for browsers (ulimit -n); the program runs "
        "without it";
    return false;
  }
  ListenSocket listening =
      open_listen_socket(config.host, config.port, config.server.listen_backlog, send_buffer_bytes);
  if (listening.fd < 0) {
    error = "web view: cannot listen on " + where + ": " + listening.error +
            "; the program runs without it";
    return false;
  }
  try {
    responses.emplace();
    deadlines.emplace(connection_limit + spare_deadline_slots, config.server.request_deadline);
  } catch (const std::bad_alloc&) {
    responses.reset();
  }
  wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd >= 0 && responses && responses->complete()) {
    daemon = MHD_start_daemon(MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr,
                              &Server::answer, this, MHD_OPTION_LISTEN_SOCKET, listening.fd,
                              MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(connection_limit),
                              MHD_OPTION_PER_IP_CONNECTION_LIMIT,
                              static_cast<unsigned>(config.server.max_per_address),
                              MHD_OPTION_CONNECTION_MEMORY_LIMIT, config.server.request_memory,
                              MHD_OPTION_CONNECTION_TIMEOUT, config.server.idle_timeout_seconds,
                              MHD_OPTION_NOTIFY_CONNECTION, &Server::notify_connection, this,
                              MHD_OPTION_UNESCAPE_CALLBACK, &keep_escapes, nullptr, MHD_OPTION_END);
  }
  if (daemon == nullptr) {
    close(listening.fd);
    if (wake_fd >= 0) close(wake_fd);
    wake_fd = -1;
    responses.reset();
    error = "web view: cannot serve " + where +
            ": the server could not start; the program runs "
            "without it";
    return false;
  }
  bound_port = listening.port;
  feed.start();
  poller = std::thread([this] { poll_loop(); });
  return true;
}

void WebView::Server::stop() {
  if (!poller.joinable()) return;
  // The streams are closed first, each after its last frame; the polling thread then sends what
  // it can at once and closes every connection.
  feed.stop();
  stopping = true;
  poke();
  poller.join();
  close(wake_fd);
  wake_fd = -1;
  responses.reset();
}

void WebView::Server::fail() {
  failed = true;
  poke();
}

void WebView::Server::poke() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake_fd, &one, sizeof one);
}

void WebView::Server::poll_loop() {
  pthread_setname_np(pthread_self(), "sb-web-poll");
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
  pollfd ready[2] = {{info->epoll_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  while (!stopping && !failed) {
    int timeout = -1;
    MHD_UNSIGNED_LONG_LONG library_ms = 0;
    if (MHD_get_timeout(daemon, &library_ms) == MHD_YES) {
      timeout = static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(library_ms, 60'000));
    }
    const auto now = std::chrono::steady_clock::now();
    if (const auto deadline = deadlines->until_next(now)) {
      const int deadline_ms = milliseconds_until(*deadline);
      timeout = timeout < 0 ? deadline_ms : std::min(timeout, deadline_ms);
    }
    poll(ready, 2, timeout);
    if ((ready[1].revents & POLLIN) != 0) {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = read(wake_fd, &count, sizeof count);
    }
    if (stopping || failed) break;
    const uint64_t open_before = open_connections;
    MHD_run(daemon);
    // At the connection limit the library stops listening, and listens again only at the start
    // of its next pass: once connections have closed, that pass comes at once.
    if (open_connections < open_before) MHD_run(daemon);
    // A request still incomplete at its deadline: the socket is shut down, which the library
    // sees as the client gone and closes. Only this thread runs the library, so the descriptor
    // is still that connection's.
    deadlines->expire(std::chrono::steady_clock::now(), [this](int fd) {
      shutdown(fd, SHUT_RDWR);
      ++requests_cut;
    });
  }
  if (failed) feed.stop();  // closes and resumes every stream
  finish();
  if (failed && config.on_failure) {
    try {
      config.on_failure("web view stopped: out of memory; the match goes on without it");
    } catch (const std::bad_alloc&) {
      // Nobody can be told; the view has stopped all the same.
    }
  }
}

void WebView::Server::finish() {
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_EPOLL_FD);
  pollfd ready{info->epoll_fd, POLLIN, 0};
  const auto give_up = std::chrono::steady_clock::now() + stream_drain_limit;
  MHD_run(daemon);
  while (open_streams > 0) {
    const auto left = give_up - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    int timeout = milliseconds_until(left);
    MHD_UNSIGNED_LONG_LONG library_ms = 0;
    if (MHD_get_timeout(daemon, &library_ms) == MHD_YES) {
      timeout = static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(library_ms, timeout));
    }
    poll(&ready, 1, timeout);
    MHD_run(daemon);
  }
  // Every stream has been resumed by the feed's stop, so none is left suspended.
  MHD_stop_daemon(daemon);
  daemon = nullptr;
}

MHD_Result WebView::Server::answer(void* cls, MHD_Connection* connection, const char* url,
                                   const char* method, const char*, const char*,
                                   size_t* upload_size, void** request_state) {
  auto& server = *static_cast<Server*>(cls);
  static int answered;
  if (*request_state != nullptr) {
    // The answer was queued with the head; whatever body follows is not read.
    *upload_size = 0;
    return MHD_YES;
  }
  *request_state = &answered;
  const MHD_ConnectionInfo* socket_info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  if (socket_info != nullptr && socket_info->socket_context != nullptr) {
    server.deadlines->completed(static_cast<RequestDeadlines::Slot*>(socket_info->socket_context));
  }
  const std::string_view verb = method;
  const bool head = verb == MHD_HTTP_METHOD_HEAD;
  if (verb != MHD_HTTP_METHOD_GET && !head) return server.queue(connection, 405, nullptr);
  if (carries_body(connection)) return server.queue(connection, 400, nullptr);
  if (std::strlen(url) > longest_target) return server.queue(connection, 414, nullptr);
  HeadShape shape;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &measure_header, &shape);
  if (shape.count > most_headers || shape.longest > longest_header) {
    return server.queue(connection, 431, nullptr);
  }
  try {
    return server.route(connection, url, head);
  } catch (const std::bad_alloc&) {
    server.fail();
    return MHD_NO;
  }
}

MHD_Result WebView::Server::route(MHD_Connection* connection, std::string_view url, bool head) {
  if (MHD_Response* file = responses->file(url)) return queue(connection, 200, file);
  if (url == "/board.json") {
    return queue_document(connection, board_document(facts, channel.latest()));
  }
  if (url == "/match.json") {
    return queue_document(connection, match_document(facts, channel.latest()));
  }
  if (url != "/events") return queue(connection, 404, nullptr);
  if (head) return queue(connection, 200, responses->events_head());
  const MHD_ConnectionInfo* client =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  std::shared_ptr<Viewer> viewer =
      feed.subscribe(address_group(client != nullptr ? client->client_addr : nullptr));
  if (!viewer) return queue(connection, 503, nullptr);
  MHD_Response* stream = nullptr;
  try {
    stream = event_stream_response(connection, feed, viewer, open_streams);
  } catch (const std::bad_alloc&) {
    feed.unsubscribe(viewer);
    throw;
  }
  if (stream == nullptr) return MHD_NO;
  const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, stream);
  MHD_destroy_response(stream);
  return queued;
}

MHD_Result WebView::Server::queue(MHD_Connection* connection, unsigned status,
                                  MHD_Response* response) {
  if (response == nullptr) response = responses->refusal(status);
  return MHD_queue_response(connection, status, response);
}

MHD_Result WebView::Server::queue_document(MHD_Connection* connection, const std::string& body) {
  MHD_Response* response = MHD_create_response_from_buffer(
      body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  MHD_Result queued = MHD_NO;
  if (MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, json_type) == MHD_YES &&
      MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store") == MHD_YES &&
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close") == MHD_YES) {
    queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
  }
  MHD_destroy_response(response);
  return queued;
}

void WebView::Server::notify_connection(void* cls, MHD_Connection* connection,
                                        void** socket_context,
                                        MHD_ConnectionNotificationCode code) {
  auto& server = *static_cast<Server*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    if (*socket_context != nullptr) {
      server.deadlines->closed(static_cast<RequestDeadlines::Slot*>(*socket_context));
    }
    --server.open_connections;
    return;
  }
  ++server.open_connections;
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (info == nullptr) return;
  RequestDeadlines::Slot* slot =
      server.deadlines->opened(info->connect_fd, std::chrono::steady_clock::now());
  // No slot: no deadline could be kept for it, so it is not served.
  if (slot == nullptr) shutdown(info->connect_fd, SHUT_RDWR);
  *socket_context = slot;
  // At the limit the library would take no more connections until one goes: the oldest that has
  // not sent a whole request (an idle or a slow one) gives way, so that a new request is
  // answered at once however many such connections are held.
  if (server.open_connections >= server.connection_limit) {
    server.deadlines->cut_oldest(slot, [&server](int fd) {
      shutdown(fd, SHUT_RDWR);
      ++server.requests_cut;
    });
  }
}

WebView::WebView(SnapshotChannel& channel, ProgramFacts facts, WebConfig config)
    : server_(std::make_unique<Server>(channel, std::move(facts), std::move(config))) {}

WebView::~WebView() { stop(); }

bool WebView::start(std::string& error) { return server_->start(error); }

void WebView::stop() { server_->stop(); }

uint16_t WebView::port() const { return server_->bound_port; }

FeedFigures WebView::figures() const { return server_->feed.figures(); }

ConnectionFigures WebView::connections() const {
  return {server_->open_connections.load(), server_->connection_limit,
          server_->requests_cut.load()};
}

std::string address_text(const std::string& host, uint16_t port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace sb::web
