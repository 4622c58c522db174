#pragma once
// The host features this build has (the resume keeper, the web view, the feed), each with its
// one start call and its one stop call. A feature built out (SB_RESUME, SB_WEB_VIEW, SB_FEED off)
// has neither, and its options are refused.

#include <memory>

#include "host_context.h"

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

 private:
  struct Running;
  std::unique_ptr<Running> running_;
};

}  // namespace sb
