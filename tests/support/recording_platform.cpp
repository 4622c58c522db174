#include "recording_platform.h"

#include <cstdio>

namespace sb::testing {
namespace {

void previous_tick(void*) {}

}  // namespace

std::string port_line(char port, uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%c %02X", port, value);
  return text;
}

TickHandler RecordingPlatform::start_handler() { return TickHandler{&previous_tick, nullptr}; }

std::vector<std::string> RecordingPlatform::lines_of(
    std::initializer_list<const char*> prefixes) const {
  std::vector<std::string> lines;
  for (const std::string& line : log) {
    for (const char* prefix : prefixes) {
      const std::string wanted(prefix);
      if (line == wanted || line.rfind(wanted + " ", 0) == 0) {
        lines.push_back(line);
        break;
      }
    }
  }
  return lines;
}

std::string screen_text(const TextScreen& screen, int column, int row, int length) {
  std::string text;
  for (int offset = 0; offset < length; ++offset) {
    text.push_back(static_cast<char>(screen.cell(column + offset, row).character));
  }
  return text;
}

void RecordingPlatform::write_data_port(uint8_t value) {
  if (noting) {
    data_writes.push_back(value);
    note(port_line('D', value));
  }
  if (on_data_write) on_data_write(value);
}

void RecordingPlatform::write_control_port(uint8_t value) {
  if (noting) note(port_line('C', value));
}

uint8_t RecordingPlatform::read_status_port() {
  uint8_t byte = status;
  if (!status_bytes.empty()) {
    byte = status_bytes.front();
    status_bytes.pop_front();
  }
  if (noting) note(port_line('S', byte));
  return byte;
}

TickHandler RecordingPlatform::read_tick_handler() {
  note("hook saved");
  return installed_;
}

void RecordingPlatform::install_tick_handler(TickHandler handler) {
  installed_ = handler;
  note(handler == start_handler() ? "hook restored" : "hook installed");
}

void RecordingPlatform::clear_screen() {
  screen.clear();
  note("cls");
}

uint8_t RecordingPlatform::read_key() {
  if (lock_depth > 0) lock_misuse.push_back("key wait under the lock");
  if (before_key_read) before_key_read();
  if (keys_.empty()) {
    keys_ended_ = true;
    return 0;
  }
  const uint8_t key = keys_.front();
  keys_.pop_front();
  if (noting) note(port_line('k', key).replace(0, 1, "key"));
  return key;
}

void RecordingPlatform::speaker_on(uint16_t frequency_hz) {
  if (lock_depth > 0) lock_misuse.push_back("beep under the lock");
  if (noting) note("spk " + std::to_string(frequency_hz));
}

void RecordingPlatform::wait_milliseconds(uint16_t milliseconds) {
  if (noting) note("wait " + std::to_string(milliseconds));
}

void RecordingPlatform::lock_tick() {
  if (lock_depth > 0) lock_misuse.push_back("lock taken twice");
  ++lock_depth;
  note("lock");
}

void RecordingPlatform::unlock_tick() {
  if (lock_depth == 0) lock_misuse.push_back("unlock without lock");
  --lock_depth;
  note("unlock");
}

}  // namespace sb::testing
