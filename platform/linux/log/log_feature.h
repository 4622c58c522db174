#pragma once
// The --log FILE host feature, as its row of the feature table makes it.

#include <memory>

#include "options/host_options.h"
#include "support/host_feature.h"

namespace sb {

// Without --log returns null. Otherwise a feature that, as it starts, opens the log and appends
// the match's events to it on threads of their own, which never delay the tick; a log that
// cannot be opened is said on the terminal, and the program runs without it. At its stop the
// last events are written and the log closed; events that could not be written are reported
// after the end. For a program without a match record it says so and does nothing.
std::unique_ptr<HostFeature> make_log_feature(const HostOptions& options);

}  // namespace sb
