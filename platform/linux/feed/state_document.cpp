#include "feed/state_document.h"

namespace sb::feed {

StateDocument::StateDocument(std::string program, std::span<const RecordField> fields,
                             web::TeamNames teams) {
  facts_.program = std::move(program);
  for (const RecordField& field : fields) facts_.field_names.emplace_back(field.name);
  facts_.teams = std::move(teams);
}

std::string StateDocument::of(const TickSnapshot& snapshot) const {
  std::string document = web::match_document(facts_, snapshot);
  while (!document.empty() && document.back() == '\n') document.pop_back();
  return document;
}

}  // namespace sb::feed
