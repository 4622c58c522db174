// The direct I/O back end: which texts name a port base, and the registers it reaches through a
// stand-in for ioperm/outb/inb (a test never touches a real port, even as root).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "ports/ftdi_calls.h"
#include "ports/gpio_port.h"
#include "ports/io_port.h"
#include "ports/port_backend.h"
#include "ports/port_choice.h"
#include "ports/ppdev_port.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Zero is free to mark a refusal because the text "0" is itself one of the refused rows, so no
// accepted row needs it as a base.
struct ParseCase {
  const char* text;
  uint16_t base;  // 0 where the text must be refused
};

void PrintTo(const ParseCase& row, std::ostream* out) { *out << row.text; }

// "0x378" becomes "0x378", "" becomes "empty", other characters "_"; the index keeps names apart.
std::string text_name(const ::testing::TestParamInfo<ParseCase>& param_info) {
  // Without the index two rows would clash: "-888" and "+888" both turn into "_888", but as rows
  // 12 and 13 they become "12__888" and "13__888". GoogleTest needs the names within a suite to be
  // unique and made of letters, digits and underscores.
  std::string name = std::to_string(param_info.index) + "_";
  const std::string text = param_info.param.text;
  // The cast keeps a negative char away from isalnum, whose behaviour is undefined for negative
  // values other than EOF.
  for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return text.empty() ? name + "empty" : name;
}

class IoBaseText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(IoBaseText, GivesTheBaseOrRefusesIt) {
  const ParseCase& c = GetParam();
  const Outcome<PortChoice> parsed = parse_port_choice("io:" + std::string(c.text));
  if (c.base != 0) {
    // ASSERT rather than EXPECT, so that a refused text ends the test here, before value() is
    // asked for a choice that does not exist.
    ASSERT_TRUE(parsed.ok()) << parsed.failure();
    EXPECT_EQ(parsed.value().kind, PortChoice::Kind::io);
    EXPECT_EQ(parsed.value().io_base, c.base);
  } else {
    EXPECT_FALSE(parsed.ok());
    // The message has to quote the whole option with its prefix, so the empty row still looks for
    // something definite: "io:" between quotes.
    EXPECT_THAT(parsed.failure(), HasSubstr("\"io:" + std::string(c.text) + "\""));
    EXPECT_THAT(parsed.failure(), HasSubstr("0x378")) << "the message shows a good example";
  }
}

// The accepted bases are multiples of four from 0x100 to 0xFFFC. The refused numbers sit just
// outside: 0xFC is a multiple of four but too low, 0x379, 0x37A and 0xFFFD are not multiples of
// four, 0x10000 needs a 17th bit, and the last one does not even fit in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Texts, IoBaseText,
    ::testing::Values(ParseCase{"0x378", 0x378}, ParseCase{"0X278", 0x278},
                      ParseCase{"0x3bc", 0x3BC}, ParseCase{"888", 0x378},
                      ParseCase{"0xD010", 0xD010}, ParseCase{"0x100", 0x100},
                      ParseCase{"0xFFFC", 0xFFFC},
                      // not numbers
                      ParseCase{"", 0}, ParseCase{"0x", 0}, ParseCase{"378h", 0},
                      ParseCase{"0x378 ", 0}, ParseCase{" 0x378", 0}, ParseCase{"-888", 0},
                      ParseCase{"+888", 0}, ParseCase{"0x-378", 0}, ParseCase{"lpt1", 0},
                      // numbers that are no parallel port base
                      ParseCase{"0", 0}, ParseCase{"0x61", 0}, ParseCase{"0xFC", 0},
                      ParseCase{"0x379", 0}, ParseCase{"0x37A", 0}, ParseCase{"0xFFFD", 0},
                      ParseCase{"0x10000", 0}, ParseCase{"99999999999999999999999", 0}),
    text_name);

// Records "ioperm 378 3 on", "out 378 0C", "in 379" and answers reads with status.
class RecordingIo final : public IoCalls {
 public:
  std::vector<std::string> calls;
  // A positive errno, which set_access hands back negated; 0 means access is granted.
  int access_error = 0;
  uint8_t status = 0;

  int set_access(uint16_t base, uint16_t count, bool on) override {
    // The call is recorded before its result is known, so a refused request shows up in calls too;
    // IoAccessFailure relies on that.
    calls.push_back(format("ioperm %X ", base) + std::to_string(count) + (on ? " on" : " off"));
    return -access_error;
  }
  void output(uint16_t port, uint8_t value) override {
    // format takes one value at a time, hence two calls: 0x0C to port 0x378 gives "out 378" and
    // then " 0C".
    calls.push_back(format("out %X", port) + format(" %02X", value));
  }
  uint8_t input(uint16_t port) override {
    calls.push_back(format("in %X", port));
    return status;
  }

 private:
  static std::string format(const char* pattern, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
  }
};

TEST(IoPort, ReachesTheThreeRegistersAtTheBaseAndGivesThemBackAtTheEnd) {
  // Declared before the port so that it is destroyed after it: the port still calls set_access on
  // this object when it goes away.
  RecordingIo io;
  io.status = 0x5A;
  OpenedPort opened = open_io_port(0x278, io);
  ASSERT_TRUE(opened.ok()) << opened.failure();
  opened.value()->write_data(0x0A);
  opened.value()->write_control(0xFF);
  EXPECT_EQ(opened.value()->read_status(), 0x5A);
  // Ending the port here, not at the end of the scope, puts its "off" line into calls before they
  // are compared. From base 0x278 the data register is at +0, status at 0x279 and control at
  // 0x27A.
  opened.value().reset();
  EXPECT_THAT(io.calls, ElementsAre("ioperm 278 3 on", "out 278 0A", "out 27A FF", "in 279",
                                    "ioperm 278 3 off"));
}

TEST(IoPort, ACrashLeavesTheExitValuesAsTheLastWrites) {
  RecordingIo io;
  OpenedPort opened = open_io_port(0x378, io);
  ASSERT_TRUE(opened.ok());
  io.calls.clear();
  // With false as the first member the control value 0xFF is left out, and only 0x07 reaches the
  // data port. After that the port drops the two writes and the status read below, so a single
  // line remains.
  opened.value()->write_exit_values_at_crash(PortExitWrites{false, 0xFF, 0x07});
  opened.value()->write_data(0x05);
  opened.value()->write_control(0x00);
  opened.value()->read_status();
  EXPECT_THAT(io.calls, ElementsAre("out 378 07"));
}

struct AccessFailureCase {
  const char* name;
  int error;
  std::vector<std::string> message_parts;
};

void PrintTo(const AccessFailureCase& row, std::ostream* out) { *out << row.name; }

class IoAccessFailure : public ::testing::TestWithParam<AccessFailureCase> {};

TEST_P(IoAccessFailure, StopsWithAMessageThatSaysWhyAndWhatToUseInstead) {
  RecordingIo io;
  io.access_error = GetParam().error;
  const OpenedPort opened = open_io_port(0x378, io);
  EXPECT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr("0x378"));
  for (const std::string& part : GetParam().message_parts) {
    EXPECT_THAT(opened.failure(), HasSubstr(part));
  }
  // Exactly one call also means that access which was never granted is not given back: there is no
  // "off" line.
  EXPECT_THAT(io.calls, ElementsAre("ioperm 378 3 on")) << "nothing is written without access";
}

// The first three errors each have advice of their own; EINVAL stands for the rest, where the
// system's own error text must appear.
INSTANTIATE_TEST_SUITE_P(
    Errors, IoAccessFailure,
    ::testing::Values(
        AccessFailureCase{
            "not_permitted", EPERM, {"root", "CAP_SYS_RAWIO", "lockdown", "ppdev:/dev/parport0"}},
        AccessFailureCase{
            "kernel_refuses_the_call",
            ENOSYS,
            {"kernel refused the ioperm call", "ENOSYS", "container", "ppdev:/dev/parport0"}},
        AccessFailureCase{
            "processor_without_port_io", EOPNOTSUPP, {"no x86 port I/O", "ppdev:/dev/parport0"}},
        AccessFailureCase{"other", EINVAL, {"Invalid argument"}}),
    [](const ::testing::TestParamInfo<AccessFailureCase>& param_info) {
      return std::string(param_info.param.name);
    });

// Counts calls of any kind, so that a test can show the ppdev side was left alone. The comma
// operator raises the count first and then gives the result.
class UntouchedPpdev final : public PpdevCalls {
 public:
  int touched = 0;
  int open_device(const char*) override { return ++touched, -ENOENT; }
  int control(int, unsigned long, unsigned char*) override { return ++touched, 0; }
  void close_device(int) override { ++touched; }
};

TEST(IoPort, AnIoChoiceOpensItsBase) {
  RecordingIo io;
  UntouchedPpdev ppdev;
  const OpenedPort opened =
      open_hardware_port(parse_port_choice("io:888").value(), BoardWiring::keypad,
                         {ppdev, io, system_ftdi_calls(), system_gpio_calls()});
  ASSERT_TRUE(opened.ok()) << opened.failure();
  EXPECT_THAT(io.calls, ElementsAre("ioperm 378 3 on"));
  EXPECT_EQ(ppdev.touched, 0);
}

}  // namespace
}  // namespace sb
