#include "resume/start_decision.h"

#include "resume/file_ops.h"
#include "resume/match_file.h"
#include "resume/record_check.h"

namespace sb {
namespace {

StartDecision fresh(std::string note) {
  StartDecision decision;
  decision.notes.push_back(std::move(note) + "; starting a new match");
  return decision;
}

StartDecision refuse(const std::filesystem::path& file, const std::string& reason,
                     std::time_t now) {
  StartDecision decision = fresh("match file " + file.string() + " refused: " + reason);
  const SetAsideResult aside = set_aside(file, "rejected", now);
  decision.notes.push_back(aside.error.empty()
                               ? "the refused file is kept as " + aside.moved_to.string()
                               : "the refused file could not be set aside: " + aside.error);
  return decision;
}

// The ended match moves aside under the time it ended (the last save), so that the new match's
// first save cannot overwrite it.
StartDecision keep_ended(const std::filesystem::path& file, std::time_t ended) {
  const SetAsideResult aside = set_aside(file, "ended", ended);
  StartDecision decision =
      fresh("the match in " + file.string() + " was ended with \"x\"" +
            (aside.error.empty() ? "; it is kept as " + aside.moved_to.string()
                                 : "; it could not be kept aside: " + aside.error));
  decision.kept_ended = aside.moved_to;
  return decision;
}

// What --reopen adds where FILE holds no match ended with "x".
void nothing_to_reopen(StartDecision& decision, const std::filesystem::path& file) {
  decision.notes.push_back("--reopen: " + file.string() + " holds no match ended with \"x\"");
}

StartDecision refuse_start(const std::string& reason) {
  StartDecision decision;
  decision.refusal = "match file: " + reason +
                     ". It is left as it is; give the program a match file it can read, or "
                     "another --resume file";
  return decision;
}

}  // namespace

StartDecision decide_start(const std::filesystem::path& file, std::string_view program,
                           std::span<const RecordField> fields, std::time_t now, bool reopen) {
  const ReadResult read = read_text_file(file, match_file_size_limit);
  if (read.missing) {
    StartDecision decision = fresh("no match file " + file.string() + " yet");
    if (reopen) nothing_to_reopen(decision, file);
    return decision;
  }
  if (!read.text.has_value()) return refuse_start(read.error);

  const DecodedMatch decoded = decode_match_file(*read.text);
  if (!decoded.match.has_value()) return refuse(file, decoded.error, now);
  const CheckedValues checked = check_saved_match(*decoded.match, program, fields);
  if (!checked.error.empty()) return refuse(file, checked.error, now);
  if (decoded.match->ended && !reopen) return keep_ended(file, read.modified);

  StartDecision decision;
  decision.resume_values = checked.values;
  if (decoded.match->ended) {
    decision.notes.push_back("reopening the match ended with \"x\" in " + file.string() +
                             ", with the clock stopped");
    return decision;
  }
  decision.notes.push_back("resuming the match saved in " + file.string() +
                           ", with the clock stopped");
  if (reopen) nothing_to_reopen(decision, file);
  return decision;
}

}  // namespace sb
