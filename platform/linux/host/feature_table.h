#pragma once
// The host's features, one row each: what the command line, --help and the host's start and
// stop read of every feature.

#include "options/host_options.h"

namespace sb {

FeatureTable host_feature_table();

}  // namespace sb
