#include "host/host_features.h"

#include <mutex>
#include <new>

#if SB_HAS_RESUME
#include "resume/resume_feature.h"
#endif
#if SB_HAS_WEB_VIEW
#include "web/web_feature.h"
#endif
#if SB_HAS_FEED
#include "feed/feed_feature.h"
#include "feed/feed_session.h"
#endif

namespace sb {
namespace {

// Runs a feature's stop, which may allocate. One that finds no memory is left out, so that the
// stops after it and the rest of the end still run.
template <typename Stop>
void unless_out_of_memory(Stop&& stop) {
  try {
    stop();
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

struct HostFeatures::Running {
#if SB_HAS_RESUME
  std::unique_ptr<ResumeSession> resume;
#endif
#if SB_HAS_WEB_VIEW
  std::unique_ptr<web::WebView> web;
#endif
#if SB_HAS_FEED
  std::mutex feed_mutex;  // the feed's stop against a post from the main context
  std::unique_ptr<FeedSession> feed;
#endif
};

HostFeatures::HostFeatures() : running_(std::make_unique<Running>()) {}

HostFeatures::~HostFeatures() = default;

void HostFeatures::start([[maybe_unused]] HostContext& context) {
#if SB_HAS_RESUME
  running_->resume = start_resume(context);
  if (!context.refusal.empty()) return;
#endif
#if SB_HAS_WEB_VIEW
  running_->web = start_web_view(context);
#endif
#if SB_HAS_FEED
  running_->feed = start_feed(context);
#endif
}

void HostFeatures::stop([[maybe_unused]] HostContext& context) {
#if SB_HAS_FEED
  unless_out_of_memory([&] {
    const std::lock_guard<std::mutex> guard(running_->feed_mutex);
    stop_feed(running_->feed, context);
  });
#endif
#if SB_HAS_WEB_VIEW
  unless_out_of_memory([&] { stop_web_view(running_->web); });
#endif
#if SB_HAS_RESUME
  unless_out_of_memory([&] { stop_resume(running_->resume, context); });
#endif
}

}  // namespace sb

namespace sb {

void HostFeatures::post([[maybe_unused]] const feed::MatchEvent& event) {
#if SB_HAS_FEED
  unless_out_of_memory([&] {
    const std::lock_guard<std::mutex> guard(running_->feed_mutex);
    if (running_->feed) running_->feed->post(event);
  });
#endif
}

}  // namespace sb
