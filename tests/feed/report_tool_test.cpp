// scoreboard-report as a user runs it, on what is not a match log: a FIFO, a copy of an endless
// device, megabytes of junk. It answers at once, reads nothing it is not meant to, and says what
// it could not read in a bounded number of lines.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

struct ToolRun {
  int status = -1;  // the exit status; -1: killed after the timeout
  std::string errors;
  long peak_kib = 0;  // the tool's largest resident memory
};

ToolRun run_report(const std::string& log, const std::filesystem::path& folder) {
  const std::string errors = (folder / "stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string tool = SB_REPORT_TOOL;
  char* argv[] = {tool.data(), const_cast<char*>(log.c_str()), nullptr};
  pid_t child = 0;
  EXPECT_EQ(posix_spawn(&child, tool.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ToolRun run;
  int status = 0;
  rusage usage{};
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (wait4(child, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peak_kib = usage.ru_maxrss;
  std::ostringstream text;
  text << std::ifstream(errors).rdbuf();
  run.errors = text.str();
  return run;
}

class ReportTool : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/sb-report-tool-XXXXXX";
    folder_ = mkdtemp(name);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(ReportTool, AFifoIsRefusedAtOnce) {
  const std::string fifo = (folder_ / "log").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const ToolRun run = run_report(fifo, folder_);
  EXPECT_EQ(run.status, 2) << run.errors;
  EXPECT_NE(run.errors.find("is a FIFO, not a regular file"), std::string::npos) << run.errors;
}

TEST_F(ReportTool, ACopyOfAnEndlessDeviceIsRefusedAtOnce) {
  const std::string zero = (folder_ / "log").string();
  if (mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
    GTEST_SKIP() << "mknod needs root";
  }
  const ToolRun run = run_report(zero, folder_);
  EXPECT_EQ(run.status, 2) << run.errors;
  EXPECT_NE(run.errors.find("is a character device, not a regular file"), std::string::npos);
}

// Megabytes of junk lines: told in 21 lines, not one a line.
TEST_F(ReportTool, JunkIsToldInABoundedNumberOfLines) {
  const std::string log = (folder_ / "log").string();
  {
    std::ofstream junk(log);
    for (int i = 0; i < 200'000; ++i) junk << "junk " << i << "\n";
  }
  const ToolRun run = run_report(log, folder_);
  EXPECT_EQ(run.status, 1);
  const auto lines = std::count(run.errors.begin(), run.errors.end(), '\n');
  EXPECT_LE(lines, 22) << run.errors.substr(0, 2000);
  EXPECT_NE(run.errors.find("199980 more lines could not be read"), std::string::npos)
      << run.errors.substr(run.errors.size() > 500 ? run.errors.size() - 500 : 0);
}

// The log is read a line at a time: ten times the junk costs no more memory (a reader that held
// the input took 593 MB for 10 MB). Under AddressSanitizer the freed memory it keeps back to catch
// a use after free would grow with the lines read: the tool runs without that quarantine here.
TEST_F(ReportTool, ItsMemoryDoesNotGrowWithTheInput) {
  const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
  const std::string options = sanitizer_options != nullptr ? sanitizer_options : "";
  setenv("ASAN_OPTIONS", (options + (options.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(),
         1);
  const auto junk_of = [&](const std::string& name, int megabytes) {
    const std::string log = (folder_ / name).string();
    std::ofstream junk(log);
    const std::string line = "junk " + std::string(59, 'x') + "\n";
    for (int i = 0; i < megabytes * 1024 * 1024 / 64; ++i) junk << line;
    return log;
  };
  const ToolRun small = run_report(junk_of("small", 2), folder_);
  const ToolRun big = run_report(junk_of("big", 20), folder_);
  if (sanitizer_options != nullptr) {
    setenv("ASAN_OPTIONS", sanitizer_options, 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  ASSERT_EQ(small.status, 1) << small.errors.substr(0, 500);
  ASSERT_EQ(big.status, 1) << big.errors.substr(0, 500);
  EXPECT_LT(big.peak_kib - small.peak_kib, 8 * 1024)
      << "2 MB of junk: " << small.peak_kib << " KiB, 20 MB: " << big.peak_kib << " KiB";
}

}  // namespace
