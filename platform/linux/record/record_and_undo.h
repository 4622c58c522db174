#pragma once
// The host's --record and --undo around one program: the platform the program is bound to (the
// Linux platform itself, or the tapped one when either option asks for it), the recording's
// file, ring and writer, the undo's journal, and what both tell the operator.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "command_journal.h"
#include "record/input_ring.h"
#include "record/record_options.h"
#include "record/record_writer.h"
#include "record/tapped_platform.h"
#include "runtime/platform.h"
#include "runtime/record_fields.h"
#include "support/host_notices.h"
#include "support/match_event.h"
#include "support/outcome.h"

namespace sb {

// Inputs the ring holds: 131072, eleven minutes of the keypad editions' ticks (ten inputs each).
inline constexpr std::size_t record_ring_inputs = std::size_t{1} << 17;

struct RecordStart {
  const char* program;   // its name, for the file's header and the replay's command
  RecordView record;     // the program's match record; empty for lamp-test
  bool resumed = false;  // a host step may have put a saved match back before the first tick
};

class RecordAndUndo {
 public:
  using PostEvent = std::function<void(const MatchEvent&)>;

  RecordAndUndo(Platform& platform, const RecordOptions& options);
  ~RecordAndUndo();
  RecordAndUndo(const RecordAndUndo&) = delete;
  RecordAndUndo& operator=(const RecordAndUndo&) = delete;

  // The platform to bind the program to.
  Platform& program_platform();

  // Before the program runs: opens the record file (an earlier one moved aside is noted) and
  // offers the undo; undo events go to post_event. The failure is why the program must not
  // start.
  Outcome<> start(const RecordStart& start, HostNotices& notices, PostEvent post_event);
  // Once no tick runs any more: the rest of the recording written and the file closed; what the
  // operator must read after the end goes to the notices' exit report.
  void stop(HostNotices& notices);
  // After the start: whether Ctrl-Z takes back commands (--undo, for a program with a match
  // record).
  bool offers_undo() const { return journal_ != nullptr; }

 private:
  class Announcer;

  Platform& platform_;
  const RecordOptions& options_;
  TappedPlatform tapped_;
  std::string program_;
  std::unique_ptr<InputRing> ring_;
  std::unique_ptr<RecordWriter> writer_;
  std::unique_ptr<CommandJournal> journal_;
  std::unique_ptr<Announcer> announcer_;
};

}  // namespace sb
