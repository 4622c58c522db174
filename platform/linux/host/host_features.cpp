#include "host/host_features.h"

#include <new>

namespace sb {

HostFeatures::HostFeatures(FeatureTable table, const HostOptions& options) {
  for (const HostFeatureRow* row : table) {
    if (!row->built()) continue;
    if (std::unique_ptr<HostFeature> feature = row->make(options)) {
      features_.push_back(std::move(feature));
    }
  }
}

Platform& HostFeatures::program_platform(Platform& host_platform) {
  Platform* platform = &host_platform;
  for (const std::unique_ptr<HostFeature>& feature : features_) {
    platform = &feature->program_platform(*platform);
  }
  return *platform;
}

void HostFeatures::start(HostContext& context) {
  start_hooks_ = &context.start_hooks;
  while (started_ < features_.size() && context.refusal.empty()) {
    features_[started_++]->start(context);
  }
}

void HostFeatures::after_start_values() {
  if (start_hooks_ == nullptr) return;
  for (StartHook* hook : *start_hooks_) hook->after_start_values();
}

void HostFeatures::stop(HostContext& context) {
  // A stop that finds no memory is left out, so that the stops after it and the rest of the end
  // still run.
  while (started_ > 0) {
    try {
      features_[--started_]->stop(context);
    } catch (const std::bad_alloc&) {
    }
  }
}

}  // namespace sb
