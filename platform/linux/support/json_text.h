#pragma once
// The few pieces of JSON text the host writes (the web view's documents, the match's events):
// quoted strings and lists of numbers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sb {

// Appends text as a JSON string, quotes included; control characters, quotes and backslashes
// are escaped.
void append_json_string(std::string& out, std::string_view text);

// Appends [n1,n2,...].
void append_json_numbers(std::string& out, std::span<const uint8_t> numbers);

}  // namespace sb
