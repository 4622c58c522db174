#pragma once
// The --feed URL host feature, as its row of the feature table makes it.

#include <memory>

#include "options/host_options.h"
#include "support/host_feature.h"

namespace sb {

// Without --feed returns null. Otherwise a feature that, as it starts, links the match's events
// (those of the match log) and the match's state to an MQTT broker, on threads of their own
// that never delay the tick, and tells the operator where; a credentials or CA file that is
// refused is said on the terminal, and the program runs without the feed. At its stop the "end"
// event, the last state and the offline status go out; what could not be delivered is reported
// after the end. For a program without a match record it says so and does nothing.
std::unique_ptr<HostFeature> make_feed_feature(const HostOptions& options);

}  // namespace sb
