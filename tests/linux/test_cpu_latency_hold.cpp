#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tick/cpu_latency_hold.h"

namespace sb {
namespace {

TEST(CpuLatencyHold, WritesAZeroRequestAndKeepsItWhileItLives) {
  char path[] = "/tmp/sb-latency-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    CpuLatencyHold hold;
    EXPECT_TRUE(hold.hold(path).ok());
    EXPECT_TRUE(hold.held());
    std::ifstream written(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(written), {}};
    EXPECT_EQ(bytes, std::string(sizeof(int32_t), '\0'));
  }
  unlink(path);
}

TEST(CpuLatencyHold, SaysWhatFailedAndHoldsNothing) {
  CpuLatencyHold hold;
  const Outcome<> held = hold.hold("/nonexistent/cpu_dma_latency");
  EXPECT_FALSE(held.ok());
  const std::string& error = held.failure();
  EXPECT_NE(error.find("/nonexistent/cpu_dma_latency"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_FALSE(hold.held());
}

}  // namespace
}  // namespace sb
