#include "resume/resume_feature.h"

#include <ctime>
#include <string>

#include "resume/resume_options.h"
#include "resume/resume_session.h"

namespace sb {
namespace {

class ResumeFeature final : public HostFeature {
 public:
  explicit ResumeFeature(std::string file) : file_(std::move(file)) {}

  void start(HostContext& context) override {
    const std::string name = context.program.name;
    const RecordView record = context.record;
    if (record.fields.empty()) {
      context.notices.note(name + ": keeps no match record; --resume saves nothing");
      return;
    }
    auto session = std::make_unique<ResumeSession>(file_, name, record, context.platform,
                                                   context.snapshots, std::time(nullptr));
    if (!session->refusal().empty()) {
      context.refusal = session->refusal();
      return;
    }
    for (const std::string& note : session->notes()) context.notices.note(name + ": " + note);
    context.start_hooks.push_back(session.get());
    ResumeSession* watched = session.get();
    context.notices.watch("resume", [watched] { return watched->save_problem(); });
    session_ = std::move(session);
  }

  void stop(HostContext& context) override {
    if (session_ == nullptr) return;
    const bool match_ended = context.end_cause == EndCause::operator_quit;
    const std::optional<SaverReport> report = session_->finish(match_ended);
    if (!report.has_value()) return;
    for (const std::string& line : session_->exit_report(*report, match_ended)) {
      context.notices.report_at_exit(line);
    }
  }

 private:
  const std::string file_;
  std::unique_ptr<ResumeSession> session_;
};

}  // namespace

std::unique_ptr<HostFeature> make_resume_feature(const HostOptions& options) {
  const std::optional<std::string>& file = options.of<ResumeOptions>().file;
  if (!file) return nullptr;
  return std::make_unique<ResumeFeature>(*file);
}

}  // namespace sb
