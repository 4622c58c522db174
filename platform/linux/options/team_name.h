#pragma once
// A team's name as the operator gives it on the command line, for the audience page. It goes into
// JSON and onto a page, so it is held to plain printable UTF-8 text of a length a screen can show.

#include <cstddef>
#include <string>
#include <string_view>

namespace sb {

inline constexpr std::size_t team_name_most_characters = 32;

// What is wrong with a name, in the words of a refusal; empty when it is fine.
std::string team_name_problem(std::string_view name);

}  // namespace sb
