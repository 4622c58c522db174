#pragma once
// A host feature for one run of a program (the match file, the web view, the match log, the
// feed, the recording), as its row of the feature table makes it: the host asks it once for the
// platform to bind the program to, starts it before the terminal is taken and stops it at the
// end, every feature in the order of the table and stopped in the reverse order.

#include "runtime/platform.h"
#include "support/host_context.h"

namespace sb {

class HostFeature {
 public:
  virtual ~HostFeature() = default;

  // Before the program is bound: the platform it runs on, where the feature stands between the
  // program and the platform below (the recording's tap); the platform below otherwise.
  virtual Platform& program_platform(Platform& below) { return below; }
  // Before the terminal is taken and the tick runs. A feature that finds the program must not
  // start sets context.refusal; no feature after it starts.
  virtual void start(HostContext& context) = 0;
  // After the final snapshot (ended = true) is published, or when the program could not start;
  // only for a feature that was started.
  virtual void stop(HostContext& context) = 0;
};

}  // namespace sb
