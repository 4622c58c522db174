#include "resume_feature.h"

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
  for (const std::string& note : session->notes()) context.notices.note(name + ": " + note);
  context.start_hook = session.get();
  return session;
}

void stop_resume(const std::unique_ptr<ResumeSession>& session, const HostContext& context) {
  if (session == nullptr) return;
  const std::optional<SaverReport> report =
      session->finish(context.end_cause == EndCause::operator_quit);
  if (report.has_value() && report->failures > 0) {
    context.notices.report_at_exit(std::to_string(report->failures) +
                                   " saves of the match file failed; the last: " +
                                   report->last_error);
  }
}

}  // namespace sb
