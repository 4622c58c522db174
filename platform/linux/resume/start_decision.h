#pragma once
// What a program started with a match file does before it draws anything: resume the saved
// match, or start a new one, with the lines to show the operator on the terminal, or not start
// at all. A file that is refused is renamed out of the way so that the next save cannot
// overwrite it; so is a match ended with "x", kept under its time, unless the operator asks to
// reopen it (--reopen): it is then resumed as a match not ended is. Where a file cannot be moved,
// the program does not start and the file stays as it is.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/record_fields.h"

namespace sb {

struct StartDecision {
  std::optional<std::vector<int32_t>> resume_values;  // in the order of fields, when resuming
  std::vector<std::string> notes;                     // one line each, for the terminal
  // Why the program must not start with this file: it exists but cannot be read, or is not a
  // regular file of a match file's size. It is left exactly as it is. Empty otherwise.
  std::string refusal;
  // Where the match ended with "x" was kept aside, for the offer to take it back; empty when
  // none was.
  std::filesystem::path kept_ended;
};

StartDecision decide_start(const std::filesystem::path& file, std::string_view program,
                           std::span<const RecordField> fields, std::time_t now,
                           bool reopen = false);

// Why the program must not start with this file before anything is made beside it (its lock
// file): something at the name that is not a regular file, or a name too long for the files
// kept beside it ("<FILE>.rejected-<time>-N"). Empty when the file may be used.
std::string refusal_before_lock(const std::filesystem::path& file);

}  // namespace sb
