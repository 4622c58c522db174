// Port texts that name no hardware port are refused before any device is touched, with a
// message that quotes the text and shows the forms that work.

#include <cctype>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "io_port.h"
#include "port_backend.h"
#include "ppdev_port.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

class NoDevice final : public PpdevCalls, public IoCalls {
 public:
  int touched = 0;
  int open_device(const char*) override { return ++touched, 3; }
  int control(int, unsigned long, unsigned char*) override { return ++touched, 0; }
  void close_device(int) override { ++touched; }
  int set_access(uint16_t, uint16_t, bool) override { return ++touched, 0; }
  void output(uint16_t, uint8_t) override { ++touched; }
  uint8_t input(uint16_t) override { return ++touched, 0; }
};

struct BadSpecCase {
  const char* spec;
  const char* message_part;
};

class BadPortSpec : public ::testing::TestWithParam<BadSpecCase> {};

TEST_P(BadPortSpec, IsRefusedWithAClearMessage) {
  NoDevice device;
  const PortOpenResult opened = open_hardware_port(GetParam().spec, device, device);
  EXPECT_FALSE(opened.backend);
  EXPECT_THAT(opened.error, HasSubstr(GetParam().spec));
  EXPECT_THAT(opened.error, HasSubstr(GetParam().message_part));
  EXPECT_EQ(device.touched, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Specs, BadPortSpec,
    ::testing::Values(BadSpecCase{"", "ppdev:/dev/parportN"},
                      BadSpecCase{"virtual", "ppdev:/dev/parportN"},
                      BadSpecCase{"/dev/parport0", "ppdev:/dev/parportN"},
                      BadSpecCase{"PPDEV:/dev/parport0", "io:0x378"},
                      BadSpecCase{"lpt1", "io:0x378"},
                      BadSpecCase{"ppdev:", "ppdev:/dev/parport0"},
                      BadSpecCase{"ppdev:parport0", "full path"},
                      BadSpecCase{"io:", "must be a number"},
                      BadSpecCase{"io:0x37g", "must be a number"},
                      BadSpecCase{"io:0x20", "not a plausible parallel port base"}),
    [](const ::testing::TestParamInfo<BadSpecCase>& param_info) {
      std::string name = std::to_string(param_info.index) + "_";
      for (const char c : std::string(param_info.param.spec)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

}  // namespace
}  // namespace sb
