#include "support/host_notices.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "support/wrapped_text.h"

namespace sb {

void HostNotices::note(std::string_view line) {
  write_wrapped(stdout, std::string(line));
  std::fflush(stdout);
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    notes_.emplace_back(line);
  }
  changed();
}

void HostNotices::failed(std::string_view source, std::string_view line) {
  write_wrapped(stdout, std::string(line));
  std::fflush(stdout);
  report_at_exit(line);
  set(source, line);
}

void HostNotices::set(std::string_view source, std::string_view text) {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    auto found = std::find_if(live_.begin(), live_.end(),
                              [source](const Live& live) { return live.source == source; });
    if (text.empty()) {
      if (found == live_.end()) return;
      live_.erase(found);
    } else if (found == live_.end()) {
      live_.push_back(Live{std::string(source), std::string(text)});
    } else {
      if (found->text == text) return;
      found->text = text;
    }
  }
  changed();
}

std::string HostNotices::live(std::string_view source) const {
  const std::lock_guard<std::mutex> guard(mutex_);
  for (const Live& live : live_) {
    if (live.source == source) return live.text;
  }
  return {};
}

void HostNotices::watch_mode(std::function<std::string()> current) {
  watch({}, std::move(current));
}

void HostNotices::watch(std::string_view source, std::function<std::string()> current) {
  const std::lock_guard<std::mutex> guard(watch_mutex_);
  if (watch_stopping_) return;
  watched_.push_back(Watched{std::string(source), std::move(current)});
  if (!watcher_.joinable()) watcher_ = std::thread([this] { run_watch(); });
}

void HostNotices::stop_watching() {
  {
    const std::lock_guard<std::mutex> guard(watch_mutex_);
    watch_stopping_ = true;
  }
  watch_stop_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void HostNotices::run_watch() {
  pthread_setname_np(pthread_self(), "sb-notices");
  std::unique_lock<std::mutex> guard(watch_mutex_);
  while (!watch_stop_.wait_for(guard, watch_period, [this] { return watch_stopping_; })) {
    for (const Watched& watched : watched_) {
      try {
        if (watched.source.empty()) {
          set_mode(watched.current());
        } else {
          set(watched.source, watched.current());
        }
      } catch (const std::bad_alloc&) {
        // Asked again at the next pass.
      }
    }
  }
}

void HostNotices::set_dialog(std::string_view line) {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (dialog_ == line) return;
    dialog_ = line;
  }
  changed();
}

void HostNotices::set_mode(std::string_view line) {
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    if (mode_ == line) return;
    mode_ = line;
  }
  changed();
}

NoticeLines HostNotices::shown() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  NoticeLines shown{dialog_, notes_, {}, mode_};
  for (const Live& live : live_) shown.live.push_back(live.text);
  return shown;
}

void HostNotices::set_listener(std::function<void()> listener) {
  const std::lock_guard<std::mutex> guard(mutex_);
  listener_ = std::move(listener);
}

void HostNotices::changed() {
  version_.fetch_add(1, std::memory_order_acq_rel);
  std::function<void()> listener;
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    listener = listener_;
  }
  if (listener) listener();
}

void HostNotices::report_at_exit(std::string_view line) {
  const std::lock_guard<std::mutex> guard(mutex_);
  exit_report_.emplace_back(line);
}

std::vector<std::string> HostNotices::exit_report() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  return exit_report_;
}

}  // namespace sb
