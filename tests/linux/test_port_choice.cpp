// The --port texts: each form becomes its choice; one that names no port is refused, before any
// device is touched, with a message that quotes the text and shows the forms that work.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "ports/port_choice.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

struct BadSpecCase {
  const char* spec;
  const char* message_part;
};

void PrintTo(const BadSpecCase& row, std::ostream* out) { *out << row.spec; }

class BadPortSpec : public ::testing::TestWithParam<BadSpecCase> {};

TEST_P(BadPortSpec, IsRefusedWithAClearMessage) {
  const Outcome<PortChoice> parsed = parse_port_choice(GetParam().spec);
  EXPECT_FALSE(parsed.ok());
  std::string quoted = "\"";
  quoted.append(GetParam().spec).append("\"");
  EXPECT_THAT(parsed.failure(), HasSubstr(quoted));
  EXPECT_THAT(parsed.failure(), HasSubstr(GetParam().message_part));
}

INSTANTIATE_TEST_SUITE_P(
    Specs, BadPortSpec,
    ::testing::Values(
        BadSpecCase{"", "ppdev:/dev/parportN"}, BadSpecCase{"Virtual", "ppdev:/dev/parportN"},
        BadSpecCase{"/dev/parport0", "ppdev:/dev/parportN"},
        BadSpecCase{"PPDEV:/dev/parport0", "io:0x378"}, BadSpecCase{"lpt1", "io:0x378"},
        BadSpecCase{"ppdev:", "ppdev:/dev/parport0"}, BadSpecCase{"ppdev:parport0", "full path"},
        BadSpecCase{"io:", "must be a number"}, BadSpecCase{"io:0x37g", "must be a number"},
        BadSpecCase{"io:0x20", "not a plausible parallel port base"}),
    [](const ::testing::TestParamInfo<BadSpecCase>& param_info) {
      std::string name = std::to_string(param_info.index) + "_";
      for (const char c : std::string(param_info.param.spec)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

TEST(PortChoice, EachFormBecomesItsChoice) {
  const Outcome<PortChoice> virtual_board = parse_port_choice("virtual");
  ASSERT_TRUE(virtual_board.ok());
  EXPECT_EQ(virtual_board.value().kind, PortChoice::Kind::virtual_board);
  const Outcome<PortChoice> ppdev = parse_port_choice("ppdev:/dev/parport1");
  ASSERT_TRUE(ppdev.ok());
  EXPECT_EQ(ppdev.value().kind, PortChoice::Kind::ppdev);
  EXPECT_EQ(ppdev.value().device, "/dev/parport1");
  EXPECT_EQ(ppdev.value().text, "ppdev:/dev/parport1");
  // The decimal form that the refusals suggest is taken, as the hex one is.
  for (const char* text : {"io:888", "io:0x378"}) {
    const Outcome<PortChoice> io = parse_port_choice(text);
    ASSERT_TRUE(io.ok()) << io.failure();
    EXPECT_EQ(io.value().kind, PortChoice::Kind::io);
    EXPECT_EQ(io.value().io_base, 0x378);
  }
}

}  // namespace
}  // namespace sb
