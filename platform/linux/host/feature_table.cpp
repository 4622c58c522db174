#include "host/feature_table.h"

#include "feed/feed_options.h"
#include "log/log_options.h"
#include "record/record_options.h"
#include "resume/resume_options.h"
#include "web/web_options.h"

namespace sb {
namespace {

// In the order the features start and their usage lines show; they stop in the reverse order.
// The log before the feed, which reads its events; the recording last, so that it begins with
// the match as every start hook before it leaves it. A new feature adds its row here.
constexpr const HostFeatureRow* rows[] = {
    &resume_row, &web_row, &log_row, &feed_row, &record_row,
};

}  // namespace

FeatureTable host_feature_table() { return rows; }

}  // namespace sb
