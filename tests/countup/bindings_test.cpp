/*
 * Looks up key bytes in the count-up editions' binding tables and compares the command found with
 * the one a table of cases expects. A row names an edition, one of two tables and a byte; the
 * parameterized test hands find_binding the shared list and the edition's own list for that table.
 * A separate test walks the lists themselves, because a lookup yields one command and would not
 * show a byte bound twice.
 */
#include <gtest/gtest.h>

#include "console/key_dispatch.h"
#include "countdown/countdown_edition.h"
#include "countup/countup_edition.h"
#include "editions.h"

namespace sb {
namespace {

// Scoped, so that Table::plain can stand in the same row as the edition pointer plain, which the
// using directive further down brings in.
enum class Table { plain, extended };

// The byte has a meaning only together with its table. An expected Command::none says that neither
// the shared nor the own list binds the byte in that edition.
struct BindingCase {
  const CountupEdition* edition;
  Table table;
  uint8_t byte;
  Command expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The int
// conversion matters: a uint8_t would go out as a character, and 0x0D would break the line instead
// of reading 13.
void PrintTo(const BindingCase& row, std::ostream* out) {
  *out << row.edition->name << " byte " << int{row.byte};
}

class EditionBindings : public ::testing::TestWithParam<BindingCase> {};

TEST_P(EditionBindings, BindTheEditionsKeys) {
  const BindingCase& c = GetParam();
  const KeyBindings& bindings = c.edition->keys;
  const Command bound = c.table == Table::plain
                            ? find_binding(bindings.shared_plain, bindings.own_plain, c.byte)
                            : find_binding(bindings.shared_extended, bindings.own_extended, c.byte);
  EXPECT_EQ(bound, c.expected) << c.edition->name << " byte " << int(c.byte);
}

using namespace countup_editions;

// Letters are matched by case: 'h' and 'k' are bound in the horn edition while 'H' and 'K' give
// none. The rows with none matter as much as the others, since they fail when a key of one edition
// slips into the shared list.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditionBindings,
    ::testing::Values(BindingCase{plain, Table::plain, 0x0D, Command::SoundHorn},
                      BindingCase{horn, Table::plain, 0x0D, Command::SoundHorn},
                      BindingCase{eleven, Table::plain, 0x0D, Command::none},
                      BindingCase{plain, Table::plain, 'h', Command::ToggleLimit},
                      BindingCase{horn, Table::plain, 'h', Command::ToggleLimit},
                      BindingCase{eleven, Table::plain, 'h', Command::ToggleLimit},
                      BindingCase{plain, Table::plain, 'k', Command::none},
                      BindingCase{horn, Table::plain, 'k', Command::ToggleHornEnable},
                      BindingCase{eleven, Table::plain, 'k', Command::ToggleHornEnable},
                      BindingCase{plain, Table::plain, 't', Command::none},
                      BindingCase{eleven, Table::plain, ' ', Command::StartStop},
                      BindingCase{horn, Table::plain, 'i', Command::ToggleClockMode},
                      BindingCase{horn, Table::plain, 'H', Command::none},
                      BindingCase{horn, Table::plain, 'K', Command::none},
                      BindingCase{plain, Table::extended, 0x3B, Command::HomePlusOne},
                      BindingCase{eleven, Table::extended, 0x42, Command::GuestFoul},
                      BindingCase{plain, Table::extended, 0x4B, Command::none},
                      BindingCase{horn, Table::extended, 0x4D, Command::none},
                      BindingCase{eleven, Table::extended, 0x44, Command::none},
                      BindingCase{plain, Table::plain, 0x1A, Command::Undo},
                      BindingCase{horn, Table::plain, 0x1A, Command::Undo},
                      BindingCase{eleven, Table::plain, 0x1A, Command::Undo}));

// The undo key is bound once, in the table every edition shares, and no edition's own keys or
// entry digits take its byte: it cannot clash with any binding.
TEST(UndoKey, IsBoundOnlyInTheSharedTableAndIsNoDigit) {
  // Each comparison adds 0 or 1, so the sum is the number of entries with the undo byte; both a
  // lost entry and a duplicate fail.
  int shared = 0;
  for (const KeyBinding& binding : shared_plain_bindings) shared += binding.byte == key_undo;
  EXPECT_EQ(shared, 1);
  for (const CountupEdition* edition : {plain, horn, eleven}) {
    for (const KeyBinding& binding : edition->keys.own_plain) {
      EXPECT_NE(binding.byte, key_undo) << edition->name;
    }
  }
  for (const KeyBinding& binding : countdown_console_edition.keys.own_plain) {
    EXPECT_NE(binding.byte, key_undo) << "countdown-console";
  }
  EXPECT_FALSE(key_undo >= '0' && key_undo <= '9');
}

}  // namespace
}  // namespace sb
