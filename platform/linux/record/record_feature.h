#pragma once
// The --record FILE and --undo host feature, as its row of the feature table makes it.

#include <memory>

#include "options/host_options.h"
#include "support/host_feature.h"

namespace sb {

// Without --record and --undo returns null. Otherwise a feature that binds the program to the
// tapped platform in front of the host's, opens the record file and offers the undo as it
// starts (a record file that cannot be opened refuses the start), posts each undo as an event,
// and at its stop writes the rest of the recording and closes it.
std::unique_ptr<HostFeature> make_record_feature(const HostOptions& options);

}  // namespace sb
