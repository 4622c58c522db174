// The GPIO back end against a stand-in GPIO chip at the kernel's uAPI v2 boundary: one request
// of the nine lines with the outputs low and the inputs pulled up, each data-register write one
// set-values ioctl on the outputs, each status read one get-values ioctl on the inputs, and what
// each failure to open tells the user.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/gpio.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ports/gpio_port.h"
#include "ports/port_choice.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int chip_fd = 5;
constexpr int lines_fd = 9;

// A chip of 54 lines, as a Raspberry Pi's. Each line has a level; the request's descriptor sets
// and reads them by the request's order.
class FakeGpioChip final : public GpioCalls {
 public:
  std::map<uint32_t, bool> levels;  // by offset
  std::vector<uint32_t> offsets;    // of the request
  gpio_v2_line_request request{};
  std::vector<uint64_t> set_bits;  // each set-values ioctl's bits
  int open_error = 0;
  int request_error = 0;
  std::string holder;  // the consumer of line 22, for EBUSY
  std::vector<int> closed;

  int open_device(const char* path) override {
    opened = path;
    return open_error != 0 ? -open_error : chip_fd;
  }
  int control(int fd, unsigned long what, void* argument) override {
    if (fd == chip_fd && what == GPIO_GET_CHIPINFO_IOCTL) {
      auto* info = static_cast<gpiochip_info*>(argument);
      std::strcpy(info->label, "pinctrl-bcm2711");
      info->lines = 54;
      return 0;
    }
    if (fd == chip_fd && what == GPIO_V2_GET_LINEINFO_IOCTL) {
      auto* info = static_cast<gpio_v2_line_info*>(argument);
      if (info->offset == 22 && !holder.empty()) {
        info->flags = GPIO_V2_LINE_FLAG_USED;
        std::strcpy(info->consumer, holder.c_str());
      }
      return 0;
    }
    if (fd == chip_fd && what == GPIO_V2_GET_LINE_IOCTL) {
      if (request_error != 0) return -request_error;
      request = *static_cast<gpio_v2_line_request*>(argument);
      offsets.assign(request.offsets, request.offsets + request.num_lines);
      static_cast<gpio_v2_line_request*>(argument)->fd = lines_fd;
      return 0;
    }
    if (fd == lines_fd && what == GPIO_V2_LINE_SET_VALUES_IOCTL) {
      const auto* values = static_cast<gpio_v2_line_values*>(argument);
      set_bits.push_back(values->bits & values->mask);
      for (std::size_t line = 0; line < offsets.size(); ++line) {
        if ((values->mask >> line) & 1) levels[offsets[line]] = (values->bits >> line) & 1;
      }
      return 0;
    }
    if (fd == lines_fd && what == GPIO_V2_LINE_GET_VALUES_IOCTL) {
      auto* values = static_cast<gpio_v2_line_values*>(argument);
      values->bits = 0;
      for (std::size_t line = 0; line < offsets.size(); ++line) {
        const bool high = levels.count(offsets[line]) == 0 || levels[offsets[line]];  // pulled up
        if (((values->mask >> line) & 1) && high) values->bits |= uint64_t{1} << line;
      }
      return 0;
    }
    return -ENOTTY;
  }
  void close_device(int fd) override { closed.push_back(fd); }
  std::string opened;
};

OpenedPort open_on(FakeGpioChip& chip, const char* text = "gpio:gpiochip0") {
  return open_gpio_port(parse_port_choice(text).value(), chip);
}

TEST(GpioPort, RequestsTheNineLinesOutputsLowInputsPulledUp) {
  FakeGpioChip chip;
  OpenedPort opened = open_on(chip);
  ASSERT_TRUE(opened.ok()) << opened.failure();
  EXPECT_EQ(chip.opened, "/dev/gpiochip0");
  EXPECT_THAT(chip.offsets, ElementsAre(17, 27, 22, 23, 24, 5, 6, 13, 19));
  EXPECT_STREQ(chip.request.consumer, "scoreboard");
  const gpio_v2_line_config& config = chip.request.config;
  EXPECT_EQ(config.flags, GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_BIAS_PULL_UP);
  ASSERT_EQ(config.num_attrs, 2u);
  EXPECT_EQ(config.attrs[0].attr.id, GPIO_V2_LINE_ATTR_ID_FLAGS);
  EXPECT_EQ(config.attrs[0].attr.flags, GPIO_V2_LINE_FLAG_OUTPUT);
  EXPECT_EQ(config.attrs[0].mask, 0x1Fu) << "the first five lines are the outputs";
  EXPECT_EQ(config.attrs[1].attr.id, GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES);
  EXPECT_EQ(config.attrs[1].attr.values, 0u);
  EXPECT_THAT(chip.closed, ElementsAre(chip_fd)) << "the request's descriptor holds the lines";
  opened.value().reset();
  EXPECT_THAT(chip.closed, ElementsAre(chip_fd, lines_fd));
}

TEST(GpioPort, EachWriteSetsTheOutputsAtOnce) {
  FakeGpioChip chip;
  OpenedPort opened = open_on(chip, "gpio:/dev/gpiochip4:2,3,4,5,6,7,8,9,10");
  ASSERT_TRUE(opened.ok()) << opened.failure();
  PortBackend& port = *opened.value();
  for (const uint8_t value : std::vector<uint8_t>{0x08, 0x0D, 0x1A, 0x01, 0x00, 0xE4}) {
    port.write_data(value);
  }
  // Bits 5 to 7 have no line; nothing is gathered, so end_frame sends nothing more.
  port.end_frame();
  EXPECT_THAT(chip.set_bits, ElementsAre(0x08, 0x0D, 0x1A, 0x01, 0x00, 0x04));
  EXPECT_TRUE(chip.levels[4]) << "the shift clock on the third line given";
  EXPECT_FALSE(chip.levels[2]);
  EXPECT_FALSE(chip.levels[5]);
}

TEST(GpioPort, TheStatusComesFromTheInputsAsAPcReadsIt) {
  FakeGpioChip chip;
  OpenedPort opened = open_on(chip);
  ASSERT_TRUE(opened.ok()) << opened.failure();
  PortBackend& port = *opened.value();
  EXPECT_EQ(port.read_status(), 0x7F) << "open inputs, as on a PC's port";
  chip.levels[5] = false;  // select held low: button 1, the keypad's bit
  EXPECT_EQ(port.read_status(), 0x6F);
  chip.levels[5] = true;
  chip.levels[19] = false;  // busy held low: the PC's register inverts it
  EXPECT_EQ(port.read_status(), 0xFF);
  chip.levels[6] = false;
  chip.levels[13] = false;
  EXPECT_EQ(port.read_status(), 0x9F);
}

struct GpioFailureCase {
  const char* name;
  const char* spec;
  int open_error;
  int request_error;
  const char* holder;
  const char* message_part;
};
void PrintTo(const GpioFailureCase& row, std::ostream* out) { *out << row.name; }

class GpioOpenFailure : public testing::TestWithParam<GpioFailureCase> {};

TEST_P(GpioOpenFailure, SaysWhatFailedAndHowToFixIt) {
  const GpioFailureCase& row = GetParam();
  FakeGpioChip chip;
  chip.open_error = row.open_error;
  chip.request_error = row.request_error;
  chip.holder = row.holder;
  const OpenedPort opened = open_on(chip, row.spec);
  ASSERT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr(row.message_part));
  EXPECT_TRUE(chip.open_error != 0 || chip.closed == std::vector<int>{chip_fd})
      << "the chip is closed again";
}

INSTANTIATE_TEST_SUITE_P(
    Errors, GpioOpenFailure,
    testing::Values(GpioFailureCase{"no_chip", "gpio:3", ENOENT, 0, "", "no such GPIO chip"},
                    GpioFailureCase{"no_permission", "gpio:0", EACCES, 0, "",
                                    "sudo usermod -aG scoreboard $USER"},
                    GpioFailureCase{"no_such_line", "gpio:0:17,27,22,23,24,5,6,13,60", 0, 0, "",
                                    "has lines 0 to 53, no line 60 for busy"},
                    GpioFailureCase{"line_taken", "gpio:0", 0, EBUSY, "spi0 CS",
                                    "line 22 (shift clock) of /dev/gpiochip0: spi0 CS holds it"},
                    GpioFailureCase{"request_refused", "gpio:0", 0, EINVAL, "",
                                    "Invalid argument"}),
    [](const testing::TestParamInfo<GpioFailureCase>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace sb
