// The --port texts: each form becomes its choice; one that names no port is refused, before any
// device is touched, with a message that quotes the text and shows the forms that work.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "options/host_options.h"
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
        BadSpecCase{"io:0x20", "not a plausible parallel port base"},
        BadSpecCase{"ftdi:/E", "a letter A to D"}, BadSpecCase{"ftdi:A10K/AB", "a letter A to D"},
        BadSpecCase{"ftdi:403:6001", "four hex digits each"},
        BadSpecCase{"ftdi:0403:60x1", "four hex digits each"},
        BadSpecCase{"ftdi:0403:6001:first", "four hex digits each"},
        BadSpecCase{"ftdi:A10-KX3", "only letters and digits"},
        BadSpecCase{"gpio:", "name the chip"}, BadSpecCase{"gpio:chip0", "name the chip"},
        BadSpecCase{"gpio:0:1,2,3", "the nine line offsets"},
        BadSpecCase{"gpio:0:1,2,3,4,5,6,7,8,9,10", "the nine line offsets"},
        BadSpecCase{"gpio:0:1,2,3,4,5,6,7,8,x", "the nine line offsets"},
        BadSpecCase{"gpio:0:1,1,3,4,5,6,7,8,9", "a line of its own"}),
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

TEST(PortChoice, EachAdapterFormNamesItsAdapter) {
  struct FtdiCase {
    const char* text;
    FtdiAddress address;
  };
  for (const FtdiCase& row : {FtdiCase{"ftdi:", {}}, FtdiCase{"ftdi:/b", {"", 0, 0, 0, 1}},
                              FtdiCase{"ftdi:A10KX3/A", {"A10KX3", 0, 0, 0, 0}},
                              FtdiCase{"ftdi:0403:6014", {"", 0x0403, 0x6014, 0, 0}},
                              FtdiCase{"ftdi:0403:6010:2/D", {"", 0x0403, 0x6010, 2, 3}}}) {
    const Outcome<PortChoice> parsed = parse_port_choice(row.text);
    ASSERT_TRUE(parsed.ok()) << parsed.failure();
    const FtdiAddress& got = parsed.value().ftdi;
    EXPECT_EQ(parsed.value().kind, PortChoice::Kind::ftdi);
    EXPECT_EQ(got.serial, row.address.serial) << row.text;
    EXPECT_EQ(got.vendor, row.address.vendor) << row.text;
    EXPECT_EQ(got.product, row.address.product) << row.text;
    EXPECT_EQ(got.index, row.address.index) << row.text;
    EXPECT_EQ(got.channel, row.address.channel) << row.text;
  }
  for (const char* text : {"gpio:gpiochip0", "gpio:0", "gpio:/dev/gpiochip0"}) {
    const Outcome<PortChoice> parsed = parse_port_choice(text);
    ASSERT_TRUE(parsed.ok()) << parsed.failure();
    EXPECT_EQ(parsed.value().kind, PortChoice::Kind::gpio);
    EXPECT_EQ(parsed.value().gpio.chip, "/dev/gpiochip0");
    EXPECT_EQ(parsed.value().gpio.lines,
              (std::array<uint32_t, 9>{17, 27, 22, 23, 24, 5, 6, 13, 19}))
        << "a Raspberry Pi's header";
  }
  const Outcome<PortChoice> lines = parse_port_choice("gpio:gpiochip4:2,3,4,5,6,7,8,9,100");
  ASSERT_TRUE(lines.ok()) << lines.failure();
  EXPECT_EQ(lines.value().gpio.chip, "/dev/gpiochip4");
  EXPECT_EQ(lines.value().gpio.lines, (std::array<uint32_t, 9>{2, 3, 4, 5, 6, 7, 8, 9, 100}));
}

TEST(PortChoice, TheHoldIsMicrosecondsFromOneToAThousand) {
  EXPECT_EQ(parse_port_hold("1").value(), 1000u);
  EXPECT_EQ(parse_port_hold("1000").value(), 1'000'000u);
  for (const char* text : {"0", "1001", "", "2us", "-1"}) {
    const Outcome<uint32_t> hold = parse_port_hold(text);
    EXPECT_FALSE(hold.ok()) << text;
    EXPECT_THAT(hold.failure(), HasSubstr("from 1 to 1000")) << text;
  }
}

TEST(PortChoice, PortHoldGoesWithAnFtdiPortInEitherOrder) {
  using Args = std::vector<std::string_view>;
  for (const Args& args :
       {Args{"--port-hold", "20", "--port", "ftdi:"}, Args{"--port=ftdi:/B", "--port-hold=20"}}) {
    const ParsedCommandLine parsed = parse_host_options(args, {});
    ASSERT_EQ(parsed.action, HostAction::run) << parsed.failure;
    EXPECT_EQ(parsed.options.port.hold_ns, 20'000u);
  }
  const ParsedCommandLine without = parse_host_options(Args{"--port-hold", "20"}, {});
  EXPECT_EQ(without.action, HostAction::refuse);
  EXPECT_THAT(without.failure, HasSubstr("--port-hold goes with --port ftdi:"));
  const ParsedCommandLine bad = parse_host_options(Args{"--port", "ftdi:", "--port-hold", "0"}, {});
  EXPECT_EQ(bad.action, HostAction::refuse);
  EXPECT_THAT(bad.failure, HasSubstr("from 1 to 1000"));
}

}  // namespace
}  // namespace sb
