#include "resume/start_decision.h"

#include <fcntl.h>

#include "resume/file_ops.h"
#include "resume/match_file.h"
#include "resume/record_check.h"
#include "support/option_file.h"

namespace sb {
namespace {

StartDecision fresh(std::string note) {
  StartDecision decision;
  decision.notes.push_back(std::move(note) + "; starting a new match");
  return decision;
}

// The longest name kept beside the match file: "<FILE>.rejected-<UTC time>-999".
constexpr std::size_t kept_name_room = std::string_view(".rejected-").size() + 16 + 4;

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

StartDecision refuse(const std::filesystem::path& file, const std::string& reason,
                     std::time_t now) {
  const SetAsideResult aside = set_aside(file, "rejected", now);
  if (!aside.error.empty()) {
    return refuse_start(file.string() + " is refused (" + reason +
                        ") and cannot be kept aside: " + aside.error);
  }
  StartDecision decision = fresh("match file " + file.string() + " refused: " + reason);
  decision.notes.push_back("the refused file is kept as " + aside.moved_to.string());
  return decision;
}

// The ended match moves aside under the time it ended (the last save), so that the new match's
// first save cannot overwrite it.
StartDecision keep_ended(const std::filesystem::path& file, std::time_t ended) {
  const SetAsideResult aside = set_aside(file, "ended", ended);
  if (!aside.error.empty()) {
    return refuse_start(
        "the match in " + file.string() +
        " was ended with \"x\" and cannot be kept aside for a new match: " + aside.error);
  }
  StartDecision decision = fresh("the match in " + file.string() +
                                 " was ended with \"x\"; it is kept as " + aside.moved_to.string());
  decision.kept_ended = aside.moved_to;
  return decision;
}

}  // namespace

std::string refusal_before_lock(const std::filesystem::path& file) {
  if (const std::string problem = name_room_problem(file.string(), kept_name_room);
      !problem.empty()) {
    return refuse_start(file.string() + ": " + problem).refusal;
  }
  const OpenedOptionFile looked = open_option_file(file.string(), {O_RDONLY, IfMissing::report});
  return looked.ok() ? std::string() : refuse_start(looked.error).refusal;
}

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
