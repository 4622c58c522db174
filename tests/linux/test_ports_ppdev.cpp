// The ppdev back end against a recording stand-in for the device: the order of the ioctls, one
// ioctl per register access, the release at destruction, and what each failure tells the user.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdio>
#include <map>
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

constexpr int device_fd = 7;

std::string request_name(unsigned long request) {
  static const std::map<unsigned long, std::string> names{
      {PPEXCL, "PPEXCL"},   {PPCLAIM, "PPCLAIM"},       {PPRELEASE, "PPRELEASE"},
      {PPWDATA, "PPWDATA"}, {PPWCONTROL, "PPWCONTROL"}, {PPRSTATUS, "PPRSTATUS"}};
  const auto found = names.find(request);
  return found == names.end() ? "ioctl " + std::to_string(request) : found->second;
}

std::string hex_byte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, " %02X", value);
  return text;
}

// Records every call as one line: "open PATH", "PPWDATA 12", "close". A step named in
// failures fails with its errno; status is what PPRSTATUS hands back.
class RecordingPpdev final : public PpdevCalls {
 public:
  std::vector<std::string> calls;
  std::map<std::string, int> failures;
  unsigned char status = 0;

  int open_device(const char* path) override {
    calls.push_back("open " + std::string(path));
    return fails("open") ? -failures["open"] : device_fd;
  }
  int control(int fd, unsigned long request, unsigned char* argument) override {
    const std::string name = request_name(request);
    std::string line = fd == device_fd ? name : name + " on a wrong descriptor";
    if (request == PPWDATA || request == PPWCONTROL) line += hex_byte(*argument);
    calls.push_back(line);
    if (fails(name)) return -failures[name];
    if (request == PPRSTATUS) *argument = status;
    return 0;
  }
  void close_device(int fd) override {
    calls.push_back(fd == device_fd ? "close" : "close of a wrong descriptor");
  }

 private:
  bool fails(const std::string& step) const { return failures.count(step) != 0; }
};

TEST(PpdevPort, ClaimsExclusivelyWritesEachByteAndReleasesAtTheEnd) {
  RecordingPpdev device;
  device.status = 0x87;
  OpenedPort opened = open_ppdev_port("/dev/parport0", device);
  ASSERT_TRUE(opened.ok()) << opened.failure();
  EXPECT_EQ(opened.failure(), "");
  EXPECT_THAT(device.calls, ElementsAre("open /dev/parport0", "PPEXCL", "PPCLAIM"));

  device.calls.clear();
  opened.value()->write_data(0x0C);
  opened.value()->write_data(0x0C);  // the same byte again is still a write of its own
  opened.value()->write_data(0x08);
  opened.value()->write_control(0xFF);
  const uint8_t status = opened.value()->read_status();
  EXPECT_EQ(status, 0x87) << "the status register is handed on raw";
  EXPECT_THAT(device.calls,
              ElementsAre("PPWDATA 0C", "PPWDATA 0C", "PPWDATA 08", "PPWCONTROL FF", "PPRSTATUS"));

  device.calls.clear();
  opened.value().reset();
  EXPECT_THAT(device.calls, ElementsAre("PPRELEASE", "close"));
}

TEST(PpdevPort, AFailedStatusReadLooksLikeAPortWithNothingConnected) {
  // 0x7F reads as no button and no keypad bit pressed; a zeroed byte would read as button 8.
  RecordingPpdev device;
  device.failures["PPRSTATUS"] = EIO;
  device.status = 0x00;
  OpenedPort opened = open_ppdev_port("/dev/parport0", device);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened.value()->read_status(), 0x7F);
}

// A port that fails in the middle of a match (the adapter pulled out): every failed access is
// counted with its errno, for the notice line; the writes go on being tried.
TEST(PpdevPort, CountsEveryFailedAccessWithItsError) {
  RecordingPpdev device;
  OpenedPort opened = open_ppdev_port("/dev/parport0", device);
  ASSERT_TRUE(opened.ok());
  const std::shared_ptr<const PortFailureCount> count = opened.value()->failure_count();
  opened.value()->write_data(0x01);
  EXPECT_EQ(count->failures(), 0U);

  device.failures["PPWDATA"] = ENODEV;
  device.failures["PPRSTATUS"] = EIO;
  opened.value()->write_data(0x05);
  opened.value()->write_data(0x01);
  opened.value()->read_status();
  EXPECT_EQ(count->failures(), 3U);
  EXPECT_EQ(count->last_error(), EIO);
  EXPECT_EQ(describe_port_failures("ppdev:/dev/parport0", *count),
            "port ppdev:/dev/parport0: 3 accesses failed (the last: Input/output error)");

  opened.value().reset();  // the count stays readable for the report at the end
  EXPECT_EQ(count->failures(), 3U);
}

TEST(PpdevPort, NoFailureNoNotice) {
  const PortFailureCount none;
  EXPECT_EQ(describe_port_failures("ppdev:/dev/parport0", none), "");
}

// The crash handler's writes: control port first where the program uses it, then the data port,
// and nothing of the program's after them.
TEST(PpdevPort, ACrashLeavesTheExitValuesAsTheLastWrites) {
  RecordingPpdev device;
  OpenedPort opened = open_ppdev_port("/dev/parport0", device);
  ASSERT_TRUE(opened.ok());
  device.calls.clear();
  opened.value()->write_exit_values_at_crash(PortExitWrites{true, 0xFF, 0x00});
  opened.value()->write_data(0x05);  // a tick still running on another thread
  opened.value()->write_control(0x00);
  EXPECT_EQ(opened.value()->read_status(), 0x7F);
  EXPECT_THAT(device.calls, ElementsAre("PPWCONTROL FF", "PPWDATA 00"));
}

struct OpenFailureCase {
  const char* name;
  const char* step;
  int error;
  std::vector<std::string> message_parts;
  std::vector<std::string> calls;
};

void PrintTo(const OpenFailureCase& row, std::ostream* out) { *out << row.name; }

class PpdevOpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(PpdevOpenFailure, StopsWithAMessageThatNamesTheDeviceAndTheFix) {
  const OpenFailureCase& c = GetParam();
  RecordingPpdev device;
  device.failures[c.step] = c.error;
  const OpenedPort opened = open_ppdev_port("/dev/parport1", device);
  EXPECT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr("/dev/parport1"));
  for (const std::string& part : c.message_parts) EXPECT_THAT(opened.failure(), HasSubstr(part));
  EXPECT_EQ(device.calls, c.calls) << "a failed open claims nothing and closes what it opened";
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, PpdevOpenFailure,
    ::testing::Values(OpenFailureCase{"open_no_such_port",
                                      "open",
                                      ENOENT,
                                      {"no such port", "modprobe ppdev", "ls /dev/parport*"},
                                      {"open /dev/parport1"}},
                      OpenFailureCase{"open_not_in_lp_group",
                                      "open",
                                      EACCES,
                                      {"permission denied", "sudo usermod -aG lp $USER",
                                       "log out and in again"},
                                      {"open /dev/parport1"}},
                      OpenFailureCase{"open_no_hardware",
                                      "open",
                                      ENXIO,
                                      {"no parallel port", "modprobe parport_pc"},
                                      {"open /dev/parport1"}},
                      OpenFailureCase{"open_other",
                                      "open",
                                      EIO,
                                      {"cannot open", "Input/output error"},
                                      {"open /dev/parport1"}},
                      OpenFailureCase{"exclusive_not_ppdev",
                                      "PPEXCL",
                                      ENOTTY,
                                      {"not a ppdev parallel port"},
                                      {"open /dev/parport1", "PPEXCL", "close"}},
                      OpenFailureCase{"claim_held_by_lp",
                                      "PPCLAIM",
                                      ENXIO,
                                      {"cannot claim", "lp printer driver", "rmmod lp", "unbind"},
                                      {"open /dev/parport1", "PPEXCL", "PPCLAIM", "close"}},
                      OpenFailureCase{"claim_other",
                                      "PPCLAIM",
                                      EIO,
                                      {"cannot claim", "Input/output error"},
                                      {"open /dev/parport1", "PPEXCL", "PPCLAIM", "close"}}),
    [](const ::testing::TestParamInfo<OpenFailureCase>& param_info) {
      return std::string(param_info.param.name);
    });

// open_hardware_port hands a ppdev choice to the ppdev back end with its path.
class UntouchedIo final : public IoCalls {
 public:
  int touched = 0;
  int set_access(uint16_t, uint16_t, bool) override { return ++touched, 0; }
  void output(uint16_t, uint8_t) override { ++touched; }
  uint8_t input(uint16_t) override { return ++touched, 0; }
};

TEST(PpdevPort, APpdevChoiceOpensItsPath) {
  RecordingPpdev device;
  UntouchedIo io;
  const OpenedPort opened =
      open_hardware_port(parse_port_choice("ppdev:/dev/parport2").value(), BoardWiring::keypad,
                         {device, io, system_ftdi_calls(), system_gpio_calls()});
  ASSERT_TRUE(opened.ok()) << opened.failure();
  EXPECT_THAT(device.calls, ElementsAre("open /dev/parport2", "PPEXCL", "PPCLAIM"));
  EXPECT_EQ(io.touched, 0);
}

}  // namespace
}  // namespace sb
