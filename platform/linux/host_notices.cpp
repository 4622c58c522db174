#include "host_notices.h"

#include <algorithm>
#include <cstdio>

namespace sb {

void HostNotices::note(std::string_view line) {
  std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stdout);
  {
    const std::lock_guard<std::mutex> guard(mutex_);
    notes_.emplace_back(line);
  }
  changed();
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

std::vector<std::string> HostNotices::lines() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  std::vector<std::string> lines = notes_;
  for (const Live& live : live_) lines.push_back(live.text);
  return lines;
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
