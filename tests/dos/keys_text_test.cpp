// KEYS.TXT, the DOS zip's key reference, against the programs' own key bindings: each program's
// section names every key its edition binds, and "x", and no key the program does not bind.
//
// The text's shape, as the test reads it: a section begins with a line "FILE.COM - program-name";
// in it, a key's line begins with two blanks, the key's name and two blanks or more. Every other
// line (prose, the descriptions' continuation lines, deeper indented) is no key's line.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "programs/catalogue.h"
#include "runtime/key_table.h"
#include "runtime/program_frame.h"

namespace sb {
namespace {

using KeyNames = std::set<std::string>;

// A key as KEYS.TXT names it: a named key by its label, as the key legend shows it.
std::string plain_key_name(uint8_t byte) {
  if (const NamedKey* key = find_character_key(byte)) return key->label;
  if (byte >= 0x01 && byte <= 0x1A) return std::string("Ctrl-") + static_cast<char>('A' + byte - 1);
  if (byte > 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
  return "byte " + std::to_string(byte);
}

std::string extended_key_name(uint8_t scan_code) {
  if (const NamedKey* key = find_extended_key(scan_code)) return key->label;
  return "scan code " + std::to_string(scan_code);
}

// Every key the program reads as a command: its edition's bindings, and "x", which ends it.
KeyNames bound_keys(const ProgramInfo& program) {
  KeyNames names{plain_key_name(quit_key)};
  for (auto table : {program.keys.shared_plain, program.keys.own_plain}) {
    for (const KeyBinding& binding : table) names.insert(plain_key_name(binding.byte));
  }
  for (auto table : {program.keys.shared_extended, program.keys.own_extended}) {
    for (const KeyBinding& binding : table) names.insert(extended_key_name(binding.byte));
  }
  return names;
}

// The keys each section of the text names, by the program's name.
std::map<std::string, KeyNames> keys_of_text(std::istream& text) {
  static const std::regex section(R"(^[A-Z0-9]+\.COM - (\S+)$)");
  static const std::regex key_line(R"(^  (\S+)  +\S)");
  std::map<std::string, KeyNames> sections;
  KeyNames* current = nullptr;
  std::string line;
  std::smatch match;
  while (std::getline(text, line)) {
    if (std::regex_match(line, match, section)) {
      current = &sections[match[1]];
    } else if (current != nullptr && std::regex_search(line, match, key_line)) {
      current->insert(match[1]);
    }
  }
  return sections;
}

std::string listed(const KeyNames& names) {
  std::string text;
  for (const std::string& name : names) text += " " + name;
  return text;
}

TEST(KeysText, NamesEveryKeyOfEveryProgramAndNoOther) {
  std::ifstream file(SB_KEYS_TEXT);
  ASSERT_TRUE(file) << "cannot read " << SB_KEYS_TEXT;
  const std::map<std::string, KeyNames> text = keys_of_text(file);
  for (const ProgramInfo& program : program_catalogue()) {
    SCOPED_TRACE(program.name);
    const auto section = text.find(program.name);
    ASSERT_NE(section, text.end())
        << "KEYS.TXT has no section \"FILE.COM - " << program.name << "\"";
    const KeyNames bound = bound_keys(program);
    KeyNames missing, unbound;
    for (const std::string& key : bound) {
      if (!section->second.contains(key)) missing.insert(key);
    }
    for (const std::string& key : section->second) {
      if (!bound.contains(key)) unbound.insert(key);
    }
    EXPECT_TRUE(missing.empty()) << "bound but not in KEYS.TXT:" << listed(missing);
    EXPECT_TRUE(unbound.empty()) << "in KEYS.TXT but not bound:" << listed(unbound);
  }
  EXPECT_EQ(text.size(), program_catalogue().size()) << "KEYS.TXT has a section of no program";
}

}  // namespace
}  // namespace sb
