#include "match_fields.h"

#include <sstream>

namespace sb::vm {

MatchFields fields_of(const SavedMatch& match) {
  MatchFields fields;
  for (const SavedField& field : match.fields) fields[field.name] = field.value;
  return fields;
}

MatchFields resumed_fields(const std::string& recording) {
  MatchFields fields;
  std::istringstream lines(recording);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word, name;
    int32_t value = 0;
    if (words >> word >> name >> value && word == "field") fields[name] = value;
  }
  return fields;
}

MatchFields match_part(MatchFields fields) {
  std::erase_if(fields, [](const auto& field) {
    const std::string& name = field.first;
    return name == "running" || name == "prev_hundredths" || name == "keypad_prev" ||
           name.starts_with("wall_time.");
  });
  return fields;
}

}  // namespace sb::vm
