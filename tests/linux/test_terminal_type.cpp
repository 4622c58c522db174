// Which terminal types can show the console: those the terminal database knows with a way to
// place the cursor. The rest are refused with what to do.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "terminal/terminal_type.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

struct TypeCase {
  const char* term;     // null: TERM not set
  const char* problem;  // null: the type will do
};

TEST(TerminalType, RefusesATypeThatCannotPlaceTheCursor) {
  const TypeCase cases[] = {
      {"xterm-256color", nullptr},
      {"linux", nullptr},
      {"screen", nullptr},
      {"dumb", "the terminal type 'dumb' cannot move the cursor"},
      {"sb-no-such-terminal", "the terminal type 'sb-no-such-terminal' is unknown here"},
      {"", "TERM is not set"},
      {nullptr, "TERM is not set"},
  };
  for (const TypeCase& c : cases) {
    const std::string problem = terminal_type_problem(c.term);
    SCOPED_TRACE(c.term != nullptr ? c.term : "(unset)");
    if (c.problem == nullptr) {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_THAT(problem, HasSubstr(c.problem));
      EXPECT_THAT(problem, HasSubstr("xterm-256color")) << "the message says what to use";
    }
  }
}

}  // namespace
}  // namespace sb
