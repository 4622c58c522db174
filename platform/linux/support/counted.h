#pragma once
// A count in the operator's words, with the word that agrees with it: "1 event waits",
// "3 events wait".

#include <cstdint>
#include <string>
#include <string_view>

namespace sb {

inline std::string counted(uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace sb
