#pragma once
// Every measuring program prints its results as "name: value unit" lines on standard output.

#include <cstdio>
#include <string_view>

namespace sb::bench {

inline void print_figure(std::string_view name, double value, std::string_view unit) {
  std::printf("%.*s: %.6g %.*s\n", static_cast<int>(name.size()), name.data(), value,
              static_cast<int>(unit.size()), unit.data());
  std::fflush(stdout);
}

}  // namespace sb::bench
