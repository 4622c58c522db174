#pragma once
// The --feed URL and --log FILE host feature: one call where the host starts its features, one
// where it stops them. Both read the match from the snapshots the tick publishes, on threads of
// their own; neither ever delays the tick.

#include <memory>

#include "support/host_context.h"

namespace sb {

class FeedSession;

// Without --feed and --log, or for a program without a match record, returns null. Otherwise
// starts the watcher, the match log and the broker link, and tells the operator where they go.
// A credentials file that is refused, or a log that cannot be opened, is said on the terminal,
// and the program runs without that part.
std::unique_ptr<FeedSession> start_feed(HostContext& context);

// After the host has published the final snapshot: the "end" event, the last state and the
// offline status, the log closed; what could not be delivered is reported after the end.
void stop_feed(std::unique_ptr<FeedSession>& session, const HostContext& context);

}  // namespace sb
