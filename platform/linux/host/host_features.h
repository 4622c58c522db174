#pragma once
// The host features of one run, as the rows of the feature table make them from the options:
// the platform the program is bound to, every feature's start in the table's order, and every
// started feature's stop in the reverse order.

#include <memory>
#include <vector>

#include "options/host_options.h"
#include "runtime/platform.h"
#include "runtime/program_frame.h"
#include "support/host_context.h"
#include "support/host_feature.h"

namespace sb {

class HostFeatures final : private StartHook {
 public:
  // The features the options ask for, each made by its row; a row of a feature the build does
  // not have makes none (its options were refused).
  HostFeatures(FeatureTable table, const HostOptions& options);
  ~HostFeatures() = default;
  HostFeatures(const HostFeatures&) = delete;
  HostFeatures& operator=(const HostFeatures&) = delete;

  // Once, before the program is bound: the host's platform, seen through every feature that
  // stands between it and the program.
  Platform& program_platform(Platform& host_platform);
  // Every feature's start, before the terminal is taken; none after one that refuses the start
  // (context.refusal).
  void start(HostContext& context);
  // The program's start hook: every start hook the features added as they started, in their
  // order.
  StartHook& start_hook() { return *this; }
  // The stop of every feature that was started, in the reverse order of the starts: after the
  // final snapshot, or when the program could not start.
  void stop(HostContext& context);

 private:
  void after_start_values() override;

  std::vector<std::unique_ptr<HostFeature>> features_;
  std::size_t started_ = 0;
  const std::vector<StartHook*>* start_hooks_ = nullptr;  // the context's, once started
};

}  // namespace sb
