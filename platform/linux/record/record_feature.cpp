#include "record/record_feature.h"

#include <optional>

#include "record/record_and_undo.h"
#include "record/record_options.h"

namespace sb {
namespace {

class RecordFeature final : public HostFeature {
 public:
  explicit RecordFeature(const RecordOptions& options) : options_(options) {}

  Platform& program_platform(Platform& below) override {
    return recording_.emplace(below, options_).program_platform();
  }

  // The table starts the recording after every feature that may put a saved match back before
  // the first tick: then the recording begins with the match as they left it.
  void start(HostContext& context) override {
    EventRoute& route = context.posted_events;
    const Outcome<> started = recording_->start(
        {context.program.name, context.record, !context.start_hooks.empty()}, context.notices,
        [&route](const MatchEvent& event) { route.post(event); });
    if (!started.ok()) context.refusal = started.failure();
    context.undo_offered = recording_->offers_undo();
  }

  void stop(HostContext& context) override { recording_->stop(context.notices); }

 private:
  const RecordOptions& options_;
  std::optional<RecordAndUndo> recording_;
};

}  // namespace

std::unique_ptr<HostFeature> make_record_feature(const HostOptions& options) {
  const RecordOptions& mine = options.of<RecordOptions>();
  if (!mine.file && !mine.undo) return nullptr;
  return std::make_unique<RecordFeature>(mine);
}

}  // namespace sb
