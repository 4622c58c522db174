// The key legend and the entry dialog's line as the operator reads them below the console, made
// from each program's own bindings and the dialog's reported state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/catalogue.h"
#include "terminal/key_legend.h"
#include "test_names.h"

namespace sb {
namespace {

struct LegendCase {
  const char* program;
  std::vector<std::string> keys;  // the legend's keys, in its order
};

void PrintTo(const LegendCase& row, std::ostream* out) { *out << row.program; }

class KeyLegend : public testing::TestWithParam<LegendCase> {};

// Every key the program binds, each once, and x last; none that it does not bind.
TEST_P(KeyLegend, ListsEveryKeyOfTheProgramOnceAndXLast) {
  const ProgramInfo* info = find_program(GetParam().program);
  ASSERT_NE(info, nullptr);
  std::vector<std::string> keys;
  for (const std::string& entry : key_legend_entries(info->keys)) {
    const std::size_t blank = entry.find(' ');
    ASSERT_NE(blank, std::string::npos) << entry;
    ASSERT_GT(entry.size(), blank + 1) << "a key without words: " << entry;
    keys.push_back(entry.substr(0, blank));
  }
  EXPECT_EQ(keys, GetParam().keys);
  EXPECT_EQ(key_legend_entries(info->keys).back(), "x end the program");
}

const std::vector<std::string> function_keys = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"};

std::vector<std::string> joined(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, KeyLegend,
    testing::Values(
        LegendCase{"countdown-console",
                   joined(joined({"space", "p", "m", "t", "f", "Enter", "i"}, function_keys),
                          {"Left", "Right", "x"})},
        LegendCase{
            "countup-console",
            joined(joined({"space", "p", "m", "f", "h", "Enter", "i"}, function_keys), {"x"})},
        LegendCase{
            "countup-horn-console",
            joined(joined({"space", "p", "m", "f", "h", "Enter", "k", "i"}, function_keys), {"x"})},
        LegendCase{"countup-11-console",
                   joined(joined({"space", "p", "m", "f", "h", "k", "i"}, function_keys), {"x"})},
        LegendCase{"lamp-test", {"x"}}),
    [](const testing::TestParamInfo<LegendCase>& param) {
      return test::test_name(param.param.program);
    });

// With --undo the legend names its key, just before x; without it the key does nothing and is
// not listed.
TEST(KeyLegendUndo, TheUndoKeyIsListedOnlyWhereTheHostOffersIt) {
  for (const char* program :
       {"countdown-console", "countup-console", "countup-horn-console", "countup-11-console"}) {
    const ProgramInfo* info = find_program(program);
    ASSERT_NE(info, nullptr) << program;
    const std::vector<std::string> plain = key_legend_entries(info->keys);
    std::vector<std::string> with_undo = key_legend_entries(info->keys, true);
    ASSERT_EQ(with_undo.size(), plain.size() + 1) << program;
    EXPECT_EQ(with_undo[with_undo.size() - 2], "Ctrl-Z take back the last command") << program;
    with_undo.erase(with_undo.end() - 2);
    EXPECT_EQ(with_undo, plain) << program;
  }
}

struct DialogLineCase {
  const char* what;
  EntryDialogState state;
  std::vector<std::string> parts;
};

void PrintTo(const DialogLineCase& row, std::ostream* out) { *out << row.what; }

class EntryDialogLine : public testing::TestWithParam<DialogLineCase> {};

// Which value is entered, with which key, the digit typed so far and the digits taken next.
TEST_P(EntryDialogLine, SaysWhatIsEnteredWhatIsTypedAndWhatComesNext) {
  const std::string line =
      entry_dialog_line(GetParam().state, find_program("countdown-console")->keys);
  for (const std::string& part : GetParam().parts) {
    EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
  }
}

using Stage = EntryDialogState::Stage;

INSTANTIATE_TEST_SUITE_P(
    Stages, EntryDialogLine,
    testing::Values(DialogLineCase{"minutes_first",
                                   {Stage::first_digit, EntryVariant::minutes, 0, '3'},
                                   {"minutes", "00 to 30", "key p", "__", "first digit, 0 to 3",
                                    "no key cancels"}},
                    DialogLineCase{"minutes_second_after_3",
                                   {Stage::second_digit, EntryVariant::minutes, 3, '0'},
                                   {"minutes", "3_", "second digit, 0 only"}},
                    DialogLineCase{"seconds_second_after_5",
                                   {Stage::second_digit, EntryVariant::seconds, 5, '9'},
                                   {"seconds", "key m", "5_", "second digit, 0 to 9"}},
                    DialogLineCase{"attack_first",
                                   {Stage::first_digit, EntryVariant::attack, 0, '3'},
                                   {"attack clock", "00 to 39", "key t", "first digit, 0 to 3"}}),
    [](const testing::TestParamInfo<DialogLineCase>& param) {
      return std::string(param.param.what);
    });

TEST(EntryDialogLine, IsEmptyWhileNoDialogWaits) {
  EXPECT_EQ(entry_dialog_line(EntryDialogState{}, find_program("countup-console")->keys), "");
}

}  // namespace
}  // namespace sb
