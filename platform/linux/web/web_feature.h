#pragma once
// The --web ADDRESS:PORT host feature, as its row of the feature table makes it.

#include <memory>

#include "options/host_options.h"
#include "support/host_feature.h"

namespace sb {

// Without --web returns null. Otherwise a feature that, as it starts, serves the audience view
// on its own threads and tells the operator where; when the address cannot be used, it says why
// and the program runs on without the view. A view that later stops itself (no memory) says so
// on the notice line, and the match goes on. Its stop ends the view's streams and threads, after
// the host has published the final snapshot, so that every viewer sees the program's end.
std::unique_ptr<HostFeature> make_web_feature(const HostOptions& options);

}  // namespace sb
