#pragma once
// The --resume FILE host feature, as its row of the feature table makes it.

#include <memory>

#include "options/host_options.h"
#include "support/host_feature.h"

namespace sb {

// Without --resume returns null. Otherwise a feature that, as it starts, reads the file, tells
// the operator what it found and hooks the restore into the program's start-up (or refuses the
// start), and at its stop makes the last save: after "x" the file is marked ended; after a
// signal it stays resumable. For a program without a match record it says so and does nothing.
std::unique_ptr<HostFeature> make_resume_feature(const HostOptions& options);

}  // namespace sb
