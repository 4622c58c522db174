#pragma once
// The host features this build has (the resume keeper, the web view, the feed), each with its
// one start call and its one stop call. A feature built out (SB_RESUME, SB_WEB_VIEW, SB_FEED off)
// has neither, and its options are refused.

#include <memory>

#include "log/match_event.h"
#include "support/host_context.h"

namespace sb {

class HostFeatures {
 public:
  HostFeatures();
  ~HostFeatures();
  HostFeatures(const HostFeatures&) = delete;
  HostFeatures& operator=(const HostFeatures&) = delete;

  // Every feature's start, before the terminal is taken; none after one that refuses the start
  // (context.refusal).
  void start(HostContext& context);
  // Every feature's stop, in the reverse order of the starts: after the final snapshot, or when
  // the terminal could not be taken.
  void stop(HostContext& context);
  // An event that the match record does not show (an undo), for the match log and the feed
  // where they run; from the main context, never the tick. Dropped once they have stopped.
  void post(const feed::MatchEvent& event);

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

}  // namespace sb
