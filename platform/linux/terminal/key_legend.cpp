#include "terminal/key_legend.h"

#include <cstdio>

#include "runtime/key_table.h"
#include "runtime/program_frame.h"

namespace sb {
namespace {

// The words for each command, in the order the legend lists them.
struct CommandWords {
  Command command;
  const char* words;
};
constexpr CommandWords command_words[] = {
    {Command::StartStop, "start/stop clock"},
    {Command::EnterMinutes, "set minutes"},
    {Command::EnterSeconds, "set seconds"},
    {Command::EnterAttack, "set attack clock"},
    {Command::NextPeriod, "next period"},
    {Command::ToggleLimit, "limit 20/30"},
    {Command::SoundHorn, "horn"},
    {Command::ToggleHornEnable, "horn on/off"},
    {Command::ToggleClockMode, "time of day on the board (clock stopped)"},
    {Command::HomePlusOne, "home +1"},
    {Command::HomePlusTwo, "home +2"},
    {Command::HomeMinusOne, "home -1"},
    {Command::HomeFoul, "home foul"},
    {Command::GuestPlusOne, "guest +1"},
    {Command::GuestPlusTwo, "guest +2"},
    {Command::GuestMinusOne, "guest -1"},
    {Command::GuestFoul, "guest foul"},
    {Command::ResumeAttack, "resume attack clock"},
    {Command::ResetAttack, "reset attack clock"},
};

std::string plain_key_name(uint8_t byte) {
  if (const NamedKey* key = find_character_key(byte)) return key->label;
  if (byte >= 0x01 && byte <= 0x1A)
    return "Ctrl-" + std::string(1, static_cast<char>('A' + byte - 1));
  if (byte > 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
  char name[8];
  std::snprintf(name, sizeof name, "0x%02X", byte);
  return name;
}

std::string extended_key_name(uint8_t scan_code) {
  if (const NamedKey* key = find_extended_key(scan_code)) return key->label;
  char name[16];
  std::snprintf(name, sizeof name, "scan 0x%02X", scan_code);
  return name;
}

// The names of the keys bound to a command, in table order.
std::vector<std::string> keys_of(const KeyBindings& keys, Command command) {
  std::vector<std::string> names;
  for (auto table : {keys.shared_plain, keys.own_plain}) {
    for (const KeyBinding& binding : table) {
      if (binding.command == command) names.push_back(plain_key_name(binding.byte));
    }
  }
  for (auto table : {keys.shared_extended, keys.own_extended}) {
    for (const KeyBinding& binding : table) {
      if (binding.command == command) names.push_back(extended_key_name(binding.byte));
    }
  }
  return names;
}

struct VariantWords {
  EntryVariant variant;
  Command command;
  const char* value;
  const char* range;
};
constexpr VariantWords variant_words[] = {
    {EntryVariant::minutes, Command::EnterMinutes, "the minutes", "00 to 30"},
    {EntryVariant::seconds, Command::EnterSeconds, "the seconds", "00 to 59"},
    {EntryVariant::attack, Command::EnterAttack, "the attack clock's seconds", "00 to 39"},
};

std::string digits_up_to(uint8_t highest) {
  if (highest == '0') return "0 only";
  return std::string("0 to ") + static_cast<char>(highest);
}

}  // namespace

std::vector<std::string> key_legend_entries(const KeyBindings& keys, bool with_undo) {
  std::vector<std::string> entries;
  for (const CommandWords& words : command_words) {
    for (const std::string& key : keys_of(keys, words.command)) {
      entries.push_back(key + " " + words.words);
    }
  }
  if (with_undo) {
    for (const std::string& key : keys_of(keys, Command::Undo)) {
      entries.push_back(key + " take back the last command");
    }
  }
  entries.push_back(plain_key_name(quit_key) + " end the program");
  return entries;
}

std::string entry_dialog_line(const EntryDialogState& state, const KeyBindings& keys) {
  using Stage = EntryDialogState::Stage;
  if (state.stage == Stage::closed) return {};
  const VariantWords* words = &variant_words[0];
  for (const VariantWords& candidate : variant_words) {
    if (candidate.variant == state.variant) words = &candidate;
  }
  std::string line = std::string("Entering ") + words->value + " (" + words->range;
  for (const std::string& key : keys_of(keys, words->command)) line += ", key " + key;
  line += "): ";
  if (state.stage == Stage::first_digit) {
    line += "__ type the first digit, " + digits_up_to(state.highest_digit);
  } else {
    line += std::to_string(state.first_digit) + "_ type the second digit, " +
            digits_up_to(state.highest_digit);
  }
  return line + ". Other keys are dropped; no key cancels.";
}

}  // namespace sb
