#pragma once
// What a host feature (the resume keeper, the web view) gets from the Linux host: the program,
// its records, the platform, the options, the tick's snapshots and a way to tell the operator
// something before the console is drawn.

#include <string>

#include "host/linux_platform.h"
#include "options/host_options.h"
#include "programs/catalogue.h"
#include "runtime/program_frame.h"
#include "runtime/record_fields.h"
#include "support/host_notices.h"
#include "support/tick_snapshot.h"

namespace sb {

// How the program ended: the operator's "x" (a match end), or a signal that the host turned
// into the same orderly end (not a match end: whatever was running is still resumable).
enum class EndCause : uint8_t { running, operator_quit, signal };

struct HostContext {
  const ProgramInfo& program;
  // The program's match record; empty for a program without one.
  RecordView record;
  LinuxPlatform& platform;
  // After every tick of the program: the shadow board and the match record's field values. At
  // the end one more snapshot with ended = true.
  SnapshotChannel& snapshots;
  const HostOptions& options;
  // The operator's notes and live notices outside the console, and the report left after the end.
  HostNotices& notices;
  // A feature may set the host's step of the start-up (after the match record holds its start
  // values, before the tick is installed) while it starts, before the program runs.
  StartHook* start_hook = nullptr;
  // Set by a feature that finds the program must not start (a match file it must not touch):
  // the reason for the operator. The host then ends with exit status 2, nothing drawn.
  std::string refusal = {};
  // Set before the features are stopped.
  EndCause end_cause = EndCause::running;
  int end_signal = 0;  // the signal, for EndCause::signal
};

}  // namespace sb
