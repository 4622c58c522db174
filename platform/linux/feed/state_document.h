#pragma once
// The match's state that the feed retains on PREFIX/state: the audience view's match document
// (/match.json) of a snapshot, on one line: the record's fields by name and the teams' names,
// null where none was given.

#include <span>
#include <string>

#include "runtime/record_fields.h"
#include "support/tick_snapshot.h"
#include "web/web_documents.h"

namespace sb::feed {

class StateDocument {
 public:
  StateDocument(std::string program, std::span<const RecordField> fields, web::TeamNames teams);

  std::string of(const TickSnapshot& snapshot) const;

 private:
  web::ProgramFacts facts_;
};

}  // namespace sb::feed
