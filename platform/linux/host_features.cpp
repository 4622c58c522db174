#include "host_features.h"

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

struct HostFeatures::Running {
#if SB_HAS_RESUME
  std::unique_ptr<ResumeSession> resume;
#endif
#if SB_HAS_WEB_VIEW
  std::unique_ptr<web::WebView> web;
#endif
#if SB_HAS_FEED
  std::unique_ptr<FeedSession> feed;
#endif
};

HostFeatures::HostFeatures() : running_(std::make_unique<Running>()) {}

HostFeatures::~HostFeatures() = default;

void HostFeatures::start([[maybe_unused]] HostContext& context) {
#if SB_HAS_RESUME
  running_->resume = start_resume(context);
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
  stop_feed(running_->feed, context);
#endif
#if SB_HAS_WEB_VIEW
  stop_web_view(running_->web);
#endif
#if SB_HAS_RESUME
  stop_resume(running_->resume, context);
#endif
}

}  // namespace sb
