#pragma once
// The undo as the simulator replays it: the host's journal of the match record behind the
// simulated platform, with the trace line of each undo ("undo home_score=12", "undo nothing").
// A front end that offers the undo keeps one for the run and hands it to its Simulator; one that
// does not (SBSIM.COM, in its 64 KB) links none of it.

#include "command_journal.h"
#include "sim_platform.h"

namespace sb {

class SimUndo final : public SimPlatform::Undo {
 public:
  explicit SimUndo(RecordView record) : journal_(record) {}

  void section_begins() override { journal_.section_begins(); }
  void section_ends() override { journal_.section_ends(); }
  // "undo" and " name=value" for every field it gave a value, or "undo nothing".
  void take_back(TextWriter& trace) override;

 private:
  CommandJournal journal_;
};

}  // namespace sb
