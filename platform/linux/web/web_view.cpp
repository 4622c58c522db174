#include "web/web_view.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>
#include <utility>

#include "web/bind_failure.h"
#include "web/embedded_page.h"

namespace sb::web {
namespace {

// Threads kept for the page and the JSON documents beyond one per viewer stream.
constexpr std::size_t spare_threads = 8;
// A stream with nothing to say sends a comment this often, which also finds closed sockets.
constexpr std::chrono::milliseconds idle_interval{2000};
constexpr time_t write_timeout_seconds = 2;
// The kernel's send buffer for each connection: some 150 frames, far more than a browser that
// keeps up ever has in flight.
constexpr int send_buffer_bytes = 64 * 1024;
// How long stopping waits for the streams to send what they hold, the program's end included.
constexpr std::chrono::milliseconds stream_drain_limit{1000};

constexpr std::string_view text_type = "text/plain; charset=utf-8";
constexpr std::string_view json_type = "application/json";
constexpr std::string_view event_type = "text/event-stream";

std::string_view reason_of(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 405: return "method not allowed: this view is read-only and answers GET and HEAD";
    case 414: return "request target too long";
    case 503: return "too many viewers";
    default: return "request refused";
  }
}

void refuse(httplib::Response& res, int status) {
  res.status = status;
  res.set_content(std::to_string(status) + " " + std::string(reason_of(status)) + "\n",
                  std::string(text_type));
}

bool carries_body(const httplib::Request& req) {
  return req.has_header("Transfer-Encoding") ||
         (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

}  // namespace

struct WebView::Server {
  Server(SnapshotChannel& snapshots, ProgramFacts program, WebConfig settings)
      : channel(snapshots),
        facts(program),
        config(std::move(settings)),
        feed(snapshots, std::move(program), config.limits) {}

  void add_routes();
  void serve_events(const httplib::Request& req, httplib::Response& res);

  SnapshotChannel& channel;
  const ProgramFacts facts;
  const WebConfig config;
  FrameFeed feed;
  httplib::Server http;
  std::thread listener;
  uint16_t bound_port = 0;
  std::atomic<int> open_streams{0};
};

void WebView::Server::add_routes() {
  http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.method != "GET" && req.method != "HEAD") {
      refuse(res, 405);
      res.set_header("Allow", "GET, HEAD");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (carries_body(req)) {
      refuse(res, 400);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) refuse(res, res.status);
  });

  for (const EmbeddedFile& file : embedded_page()) {
    http.Get(std::string(file.path), [&file](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-cache");
      res.set_content(file.body.data(), file.body.size(), std::string(file.content_type).c_str());
    });
  }
  http.Get("/board.json", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(board_document(facts, channel.latest()), std::string(json_type));
  });
  http.Get("/match.json", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(match_document(facts, channel.latest()), std::string(json_type));
  });
  http.Get("/events", [this](const httplib::Request& req, httplib::Response& res) {
    serve_events(req, res);
  });
}

void WebView::Server::serve_events(const httplib::Request& req, httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  if (req.method == "HEAD") {
    res.set_content("", std::string(event_type));
    return;
  }
  std::shared_ptr<Viewer> viewer = feed.subscribe();
  if (!viewer) {
    refuse(res, 503);
    res.set_header("Retry-After", "5");
    return;
  }
  ++open_streams;
  res.set_chunked_content_provider(
      std::string(event_type),
      [viewer, greeted = false](size_t, httplib::DataSink& sink) mutable {
        if (!greeted) {
          greeted = true;
          // A browser that loses the stream asks again after a second.
          constexpr std::string_view retry = "retry: 1000\n\n";
          if (!sink.write(retry.data(), retry.size())) return false;
        }
        std::string event;
        switch (viewer->next(event, idle_interval)) {
          case Viewer::Next::event:
            return sink.write(event.data(), event.size());
          case Viewer::Next::idle: {
            constexpr std::string_view comment = ": idle\n\n";
            return sink.write(comment.data(), comment.size());
          }
          case Viewer::Next::closed:
            break;
        }
        sink.done();
        return true;
      },
      [this, viewer](bool) {
        feed.unsubscribe(viewer);
        --open_streams;
      });
}

WebView::WebView(SnapshotChannel& channel, ProgramFacts facts, WebConfig config)
    : server_(std::make_unique<Server>(channel, std::move(facts), std::move(config))) {}

WebView::~WebView() { stop(); }

bool WebView::start(std::string& error) {
  Server& server = *server_;
  const std::size_t threads = server.config.limits.max_viewers + spare_threads;
  server.http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // One request per connection: a browser holds no idle connection open, so no thread waits
  // on one and stopping never waits for a browser.
  server.http.set_keep_alive_max_count(1);
  server.http.set_write_timeout(write_timeout_seconds, 0);
  // The library would share the port with any later listener (SO_REUSEPORT), so that a second
  // program on the same port would take half of the browsers. Reusing a port left in TIME_WAIT
  // by a program that just ended is all that is wanted. The accepted connections inherit the
  // send buffer, which keeps what the kernel holds for a stalled browser small too.
  server.http.set_socket_options([](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const int send_buffer = send_buffer_bytes;
    setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &send_buffer, sizeof send_buffer);
  });
  server.add_routes();

  const std::string& host = server.config.host;
  int port = server.config.port;
  bool bound = false;
  if (port == 0) {
    port = server.http.bind_to_any_port(host);
    bound = port > 0;
  } else {
    bound = server.http.bind_to_port(host, port);
  }
  if (!bound) {
    const std::string reason = bind_failure(host, server.config.port);
    error = "web view: cannot listen on " + address_text(host, server.config.port) + ": " +
            (reason.empty() ? "the server could not bind it" : reason) +
            "; the program runs without it";
    return false;
  }
  server.bound_port = static_cast<uint16_t>(port);
  server.feed.start();
  server.listener = std::thread([&server] { server.http.listen_after_bind(); });
  return true;
}

void WebView::stop() {
  Server& server = *server_;
  if (!server.listener.joinable()) return;
  server.feed.stop();  // every stream ends after its queued events, so the threads can finish
  const auto give_up = std::chrono::steady_clock::now() + stream_drain_limit;
  while (server.open_streams > 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  server.http.stop();
  server.listener.join();
}

uint16_t WebView::port() const { return server_->bound_port; }

FeedFigures WebView::figures() const { return server_->feed.figures(); }

std::string address_text(const std::string& host, uint16_t port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace sb::web

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SB_WEB_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define SB_WEB_THREAD_SANITIZER 1
#endif

#ifdef SB_WEB_THREAD_SANITIZER
// The HTTP library comes built without the thread sanitizer, so the sanitizer cannot see the
// guards of its function-local statics and reports their first use on a second thread as a race.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }
#endif
