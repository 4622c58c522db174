#pragma once
// What an undo says: the notice line for the operator ("undo: took back home points +2",
// "undo: nothing to take back") and the event for the match log and the feed, of the kind
// "undo" with what was taken back.

#include <optional>
#include <string>

#include "command_journal.h"
#include "runtime/record_fields.h"
#include "support/match_event.h"

namespace sb {

struct UndoWords {
  std::string notice;
  std::optional<MatchEvent> event;  // none when nothing was taken back
};

UndoWords describe_undo(const RecordView& record, const UndoResult& result);

}  // namespace sb
