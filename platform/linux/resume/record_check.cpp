#include "resume/record_check.h"

#include <optional>

namespace sb {
namespace {

CheckedValues refuse(std::string error) { return {{}, std::move(error)}; }

}  // namespace

CheckedValues check_saved_match(const SavedMatch& match, std::string_view program,
                                std::span<const RecordField> fields) {
  if (match.program != program) {
    return refuse("it holds a match of " + match.program + ", not of " + std::string(program));
  }
  std::vector<std::optional<int32_t>> found(fields.size());
  for (const SavedField& saved : match.fields) {
    std::size_t index = 0;
    while (index < fields.size() && saved.name != fields[index].name) ++index;
    if (index == fields.size()) return refuse("it holds an unknown field " + saved.name);
    if (found[index].has_value()) return refuse("it holds field " + saved.name + " twice");
    const RecordField& field = fields[index];
    if (saved.value < field.min || saved.value > field.max) {
      return refuse("field " + saved.name + " holds " + std::to_string(saved.value) + ", outside " +
                    std::to_string(field.min) + ".." + std::to_string(field.max));
    }
    found[index] = saved.value;
  }
  CheckedValues checked;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (!found[index].has_value()) {
      return refuse("field " + std::string(fields[index].name) + " is missing");
    }
    checked.values.push_back(*found[index]);
  }
  return checked;
}

}  // namespace sb
