/*
 * Takes one command back through the journal, then writes a single trace line from the result,
 * with the fields in record order.
 */
#include "sim_undo.h"

namespace sb {

void SimUndo::take_back(TextWriter& trace) {
  const UndoResult undone = journal_.take_back();
  if (!undone.taken) {
    trace << "undo nothing\n";
    return;
  }
  trace << "undo";
  const RecordView& record = journal_.record();
  // Stops at whichever limit comes first, the record's or the journal's.
  for (size_t field = 0; field < record.fields.size() && field < journal_max_fields; ++field) {
    if (!undone.restores(static_cast<int>(field))) continue;
    trace << ' ' << Text(record.fields[field].name) << '='
          << static_cast<int32_t>(undone.restored[field]);
  }
  trace << '\n';
}

}  // namespace sb
