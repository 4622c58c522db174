#pragma once
// The --resume FILE host feature: one call where the host starts its features, one where it
// stops them.

#include <memory>

#include "resume/resume_session.h"
#include "support/host_context.h"

namespace sb {

// Without --resume, or for a program without a match record, returns null. Otherwise reads the
// file, tells the operator what it found and hooks the restore into the program's start-up.
std::unique_ptr<ResumeSession> start_resume(HostContext& context);

// The last save: after "x" the file is marked ended; after a signal it stays resumable.
void stop_resume(const std::unique_ptr<ResumeSession>& session, const HostContext& context);

}  // namespace sb
