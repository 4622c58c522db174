/*
 * Records calls on the fake platform as short text lines in one shared log, so that a test can
 * compare the order of port writes, sounds, waits and lock calls. The filters tell the lines apart
 * by their text alone, so a change to a line's prefix or length must be made in both places. Lock
 * misuse goes to a separate list and does not stop the run, while a key read on an empty queue
 * throws.
 */
#include "fake_platform.h"

#include <cstdio>

namespace sb::testing {
namespace {

std::string port_line(char port, uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%c %02X", port, value);
  return text;
}

bool is_port_line(const std::string& line) {
  // "lock" is four characters long too, so the first letter and the blank are what set a port line
  // apart.
  return line.size() == 4 && (line[0] == 'D' || line[0] == 'C') && line[1] == ' ';
}

bool is_sound_line(const std::string& line) {
  return line.rfind("spk", 0) == 0 || line.rfind("wait", 0) == 0;
}

}  // namespace

std::vector<std::string> FakePlatform::sounds_and_locks() const {
  std::vector<std::string> lines;
  for (const std::string& line : log) {
    if (!is_port_line(line)) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> FakePlatform::sounds() const {
  std::vector<std::string> lines;
  for (const std::string& line : log) {
    if (is_sound_line(line)) lines.push_back(line);
  }
  return lines;
}

void FakePlatform::write_data_port(uint8_t value) {
  data_writes.push_back(value);
  log.push_back(port_line('D', value));
}

void FakePlatform::write_control_port(uint8_t value) { log.push_back(port_line('C', value)); }

uint8_t FakePlatform::read_key() {
  if (lock_depth > 0) lock_misuse.push_back("key wait under the lock");
  // The hook runs before the queue is checked, so it may queue the very key this read returns, and
  // it also runs ahead of the read that throws.
  if (before_key_read) before_key_read();
  if (keys_.empty()) throw NoMoreKeys{};
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void FakePlatform::speaker_on(uint16_t frequency_hz) {
  if (lock_depth > 0) lock_misuse.push_back("beep under the lock");
  log.push_back("spk " + std::to_string(frequency_hz));
}

void FakePlatform::speaker_off() { log.push_back("spk off"); }

void FakePlatform::wait_milliseconds(uint16_t milliseconds) {
  log.push_back("wait " + std::to_string(milliseconds));
}

void FakePlatform::lock_tick() {
  if (lock_depth > 0) lock_misuse.push_back("lock taken twice");
  ++lock_depth;
  log.push_back("lock");
}

void FakePlatform::unlock_tick() {
  if (lock_depth == 0) lock_misuse.push_back("unlock without lock");
  --lock_depth;
  log.push_back("unlock");
}

std::string screen_text(const TextScreen& screen, int column, int row, int length) {
  std::string text;
  for (int offset = 0; offset < length; ++offset) {
    text.push_back(static_cast<char>(screen.cell(column + offset, row).character));
  }
  return text;
}

}  // namespace sb::testing
