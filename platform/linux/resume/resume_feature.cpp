#include "resume/resume_feature.h"

#include <ctime>
#include <string>

namespace sb {

std::unique_ptr<ResumeSession> start_resume(HostContext& context) {
  if (!context.options.resume_file.has_value()) return nullptr;
  const std::string name = context.program.name;
  const RecordView record = context.record;
  if (record.fields.empty()) {
    context.notices.note(name + ": keeps no match record; --resume saves nothing");
    return nullptr;
  }
  auto session =
      std::make_unique<ResumeSession>(*context.options.resume_file, name, record, context.platform,
                                      context.snapshots, std::time(nullptr));
  if (!session->refusal().empty()) {
    context.refusal = session->refusal();
    return nullptr;
  }
  for (const std::string& note : session->notes()) context.notices.note(name + ": " + note);
  context.start_hook = session.get();
  ResumeSession* watched = session.get();
  context.notices.watch("resume", [watched] { return watched->save_problem(); });
  return session;
}

void stop_resume(const std::unique_ptr<ResumeSession>& session, const HostContext& context) {
  if (session == nullptr) return;
  const bool match_ended = context.end_cause == EndCause::operator_quit;
  const std::optional<SaverReport> report = session->finish(match_ended);
  if (!report.has_value()) return;
  for (const std::string& line : session->exit_report(*report, match_ended)) {
    context.notices.report_at_exit(line);
  }
}

}  // namespace sb
