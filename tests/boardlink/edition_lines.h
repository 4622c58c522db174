#pragma once
// The port lines of each program, taken from the programs' own records so that every byte table
// of the board link tests runs on the data the programs use, and the port log lines of a list
// of data bytes.

#include <initializer_list>
#include <string>
#include <vector>

#include "boardlink/line_properties.h"
#include "countdown/countdown_edition.h"
#include "countup/countup_edition.h"
#include "lamptest/lamp_test.h"
#include "recording_platform.h"

namespace sb::testing {

inline constexpr const LineProperties& countdown_lines = countdown_console_edition.lines;
inline constexpr const LineProperties& countup_lines = countup_console_edition.lines;
inline constexpr const LineProperties& countup_horn_lines = countup_horn_console_edition.lines;
inline constexpr const LineProperties& countup_11_lines = countup_11_console_edition.lines;
inline constexpr const LineProperties& lamp_test_line_properties = lamp_test_lines;

// "D XX" lines for a list of bytes.
inline std::vector<std::string> data_writes(std::initializer_list<int> bytes) {
  std::vector<std::string> lines;
  for (int byte : bytes) lines.push_back(port_line('D', static_cast<uint8_t>(byte)));
  return lines;
}

}  // namespace sb::testing
