#pragma once
// A platform that records the port traffic of the board link as "D XX" (data write) and "S XX"
// (status read) lines, answering status reads from a list of bytes.

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "boardlink/line_properties.h"
#include "boardlink/port_lines.h"
#include "countdown/countdown_edition.h"
#include "countup/editions.h"
#include "lamptest/lamp_test.h"
#include "null_platform.h"
#include "runtime/platform.h"

namespace sb::testing {

inline std::string port_line(char port, uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%c %02X", port, value);
  return text;
}

class RecordingPort final : public NullPlatform {
 public:
  std::vector<std::string> log;
  std::deque<uint8_t> status_bytes;  // answered in order; 0x7F (all inputs idle) once empty

  void write_data_port(uint8_t value) override { log.push_back(port_line('D', value)); }
  void write_control_port(uint8_t value) override { log.push_back(port_line('C', value)); }
  uint8_t read_status_port() override {
    uint8_t status = 0x7F;
    if (!status_bytes.empty()) {
      status = status_bytes.front();
      status_bytes.pop_front();
    }
    log.push_back(port_line('S', status));
    return status;
  }
};

// The port lines of each program: the programs' own records, so that every byte table below
// runs on the data the programs use.
inline constexpr const LineProperties& countdown_lines = countdown_console.lines;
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
