#pragma once
// The names of parameterised cases. GoogleTest takes letters, digits and underscores only, and
// the cases are named by programs and terminals, whose names have dashes.

#include <gtest/gtest.h>

#include <string>

namespace sb::test {

// "countup-console" gives "countup_console".
inline std::string test_name(std::string text) {
  for (char& c : text) c = c == '-' ? '_' : c;
  return text;
}

// Names a case whose parameter is a name: a program's or a terminal's.
struct ByItsName {
  std::string operator()(const ::testing::TestParamInfo<const char*>& info) const {
    return test_name(info.param);
  }
};

}  // namespace sb::test
