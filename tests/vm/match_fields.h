#pragma once
// A match's fields by name, as the match file holds them and as a resumed program's recording
// starts with them ("field NAME VALUE" lines), and the part of them that is the match itself.

#include <cstdint>
#include <map>
#include <string>

#include "platform/linux/resume/match_file.h"

namespace sb::vm {

using MatchFields = std::map<std::string, int32_t>;

MatchFields fields_of(const SavedMatch& match);

// The recording's "field NAME VALUE" lines: the match it resumed.
MatchFields resumed_fields(const std::string& recording);

// The match itself: a resumed match starts with its clock stopped, and the tick's own
// bookkeeping (the wall time read, the keypad's last scan) starts anew.
MatchFields match_part(MatchFields fields);

}  // namespace sb::vm
