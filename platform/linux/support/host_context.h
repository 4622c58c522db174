#pragma once
// What a host feature (the resume keeper, the web view, ...) gets from the Linux host: the
// program, its records, the platform, the options, the tick's snapshots, a way to tell the
// operator something before the console is drawn, and the places where the features meet: the
// start-up's hooks, the route of posted events and the shelf.

#include <string>
#include <vector>

#include "host/linux_platform.h"
#include "options/host_options.h"
#include "programs/catalogue.h"
#include "runtime/program_frame.h"
#include "runtime/record_fields.h"
#include "support/event_route.h"
#include "support/feature_shelf.h"
#include "support/host_notices.h"
#include "support/tick_snapshot.h"
#include "support/tick_step.h"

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
  // The host's steps of the start-up (after the match record holds its start values, before the
  // tick is installed): a feature that needs one adds its own while it starts. They run in the
  // order of the features.
  std::vector<StartHook*> start_hooks = {};
  // The host's steps inside every tick, after the program's (the resumed match's notice taken
  // off the console once the clock runs): a feature that needs one adds its own while it starts.
  std::vector<TickStep*> tick_steps = {};
  // Events that the match record does not show, from the feature that makes them (the undo) to
  // the one that tells them (the match's events).
  EventRoute posted_events = {};
  // What a feature leaves for the features after it.
  FeatureShelf shelf = {};
  // Set by the feature that offers the undo (Ctrl-Z takes back the last command), which the key
  // legend then lists.
  bool undo_offered = false;
  // Set by a feature that finds the program must not start (a match file it must not touch):
  // the reason for the operator. The host then ends with exit status 2, nothing drawn.
  std::string refusal = {};
  // Set before the features are stopped.
  EndCause end_cause = EndCause::running;
  int end_signal = 0;  // the signal, for EndCause::signal
};

}  // namespace sb
