#include <gtest/gtest.h>

#include "console/key_dispatch.h"
#include "countup/countup_edition.h"
#include "editions.h"

namespace sb {
namespace {

enum class Table { plain, extended };

struct BindingCase {
  const CountupEdition* edition;
  Table table;
  uint8_t byte;
  Command expected;
};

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
                      BindingCase{eleven, Table::extended, 0x44, Command::none}));

}  // namespace
}  // namespace sb
