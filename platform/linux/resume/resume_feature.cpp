#include "resume/resume_feature.h"

#include <ctime>
#include <string>

#include "resume/resume_options.h"
#include "resume/resume_session.h"

namespace sb {
namespace {

class ResumeFeature final : public HostFeature {
 public:
  ResumeFeature(std::string file, bool reopen) : file_(std::move(file)), reopen_(reopen) {}

  void start(HostContext& context) override {
    const std::string name = context.program.name;
    const RecordView record = context.record;
    if (record.fields.empty()) {
      context.notices.note(name + ": keeps no match record; --resume saves nothing");
      return;
    }
    auto session = std::make_unique<ResumeSession>(file_, name, record, context.platform,
                                                   context.snapshots, std::time(nullptr), reopen_);
    if (!session->refusal().empty()) {
      context.refusal = session->refusal();
      return;
    }
    for (const std::string& note : session->notes()) context.notices.note(name + ": " + note);
    context.start_hooks.push_back(session.get());
    context.tick_steps.push_back(session.get());
    ResumeSession* watched = session.get();
    context.notices.watch("resume", [watched] { return watched->save_problem(); });
    // The offer of the match ended with "x", while it holds: set at once, then watched.
    context.notices.set("reopen", session->reopen_advice());
    context.notices.watch("reopen", [watched] { return watched->reopen_advice(); });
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
  const bool reopen_;
  std::unique_ptr<ResumeSession> session_;
};

}  // namespace

std::unique_ptr<HostFeature> make_resume_feature(const HostOptions& options) {
  const ResumeOptions& mine = options.of<ResumeOptions>();
  if (!mine.file) return nullptr;
  return std::make_unique<ResumeFeature>(*mine.file, mine.reopen);
}

}  // namespace sb
