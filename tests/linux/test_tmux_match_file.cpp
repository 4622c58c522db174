// A match file (--resume FILE) in the situations a club meets without meaning to: a full disk in
// the middle of the match, a file the program may not read, a FIFO at its name, a link planted
// at its temporary's name, a second program given the same file. Each time: what the operator
// sees, and that no good record is lost.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "program_runs.h"
#include "resume/file_ops.h"
#include "resume/match_file.h"

namespace sb::tmux {
namespace {

using namespace std::chrono_literals;

constexpr const char* program = "countdown-console";
constexpr const char* banner = "KVARDEL";
constexpr auto patience = 10s;

RunOptions with_file(const std::string& file) {
  return {"--speaker none --resume " + file, false, ""};
}

int32_t field(const SavedMatch& match, const std::string& name) {
  for (const SavedField& saved : match.fields) {
    if (saved.name == name) return saved.value;
  }
  return -1;
}

std::optional<SavedMatch> saved_match(const std::string& file) {
  const ReadResult read = read_text_file(file, match_file_size_limit);
  if (!read.text.has_value()) return std::nullopt;
  return decode_match_file(*read.text).match;
}

// Waits until the file holds a whole match with these home points.
bool file_holds_points(const std::string& file, int32_t points) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < give_up) {
    const std::optional<SavedMatch> match = saved_match(file);
    if (match.has_value() && field(*match, "home_score") == points) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

void start_console(Session& session) {
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, banner); }, screen))
      << testing::PrintToString(screen);
  session.press({"a"});  // the first key is only tested for "x"
}

// The disk of the match file: a tmpfs of 64 KiB where this test may mount one, otherwise a shim
// that fails the writes into the folder with ENOSPC while the disk is "full".
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& folder) : folder_(folder + "/disk") {
    std::filesystem::create_directory(folder_);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    std::cout << "full disk: " << (mounted_ ? "a tmpfs of 64 KiB" : "the ENOSPC shim") << "\n";
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& folder() const { return folder_; }
  std::string environment() const {
    if (mounted_) return {};
    return "LD_PRELOAD=" + std::string(SB_FULL_DISK_LIBRARY) + " SB_FULL_DISK_DIR=" + folder_ +
           " SB_FULL_DISK_WHILE=" + full_flag();
  }
  void fill() {
    if (!mounted_) {
      std::ofstream(full_flag()).close();
      return;
    }
    std::ofstream filler(folder_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (int blocks = 0; blocks < 64 && filler.write(block.data(), block.size()); ++blocks) {
    }
  }
  void free() { std::filesystem::remove(mounted_ ? folder_ + "/filler" : full_flag()); }

 private:
  std::string full_flag() const { return folder_ + ".full"; }
  std::string folder_;
  bool mounted_ = false;
};

TEST(MatchFileFaults, AFullDiskIsShownWhileItLastsAndTheGoodRecordIsKept) {
  Session session(80, 40);
  SmallDisk disk(session.folder());
  const std::string file = disk.folder() + "/match";
  RunOptions options = with_file(file);
  options.environment = disk.environment();
  ProgramRun run(session, program, options);
  start_console(session);
  session.press({"F1"});
  ASSERT_TRUE(file_holds_points(file, 1));

  disk.fill();
  session.press({"F1", "F1"});
  Screen screen;
  // One line below the console, as wide as the console: the file by its name.
  ASSERT_TRUE(session.wait_for(
      [&](const Screen& s) {
        return contains(s, "match NOT saved since ") &&
               contains(s, ": cannot write match.tmp: No space left on device");
      },
      screen))
      << testing::PrintToString(screen);
  std::optional<SavedMatch> kept = saved_match(file);
  ASSERT_TRUE(kept.has_value()) << "the good record was lost";
  EXPECT_EQ(field(*kept, "home_score"), 1);
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

  disk.free();
  ASSERT_TRUE(file_holds_points(file, 3));
  EXPECT_TRUE(
      session.wait_for([&](const Screen& s) { return !contains(s, "match NOT saved"); }, screen))
      << testing::PrintToString(screen);
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0);
  // The report stays on the terminal after the program, with the full path.
  screen = session.capture_joined();
  EXPECT_TRUE(contains(screen, "of the match file failed")) << testing::PrintToString(screen);
  EXPECT_TRUE(contains(screen, "cannot write " + file + ".tmp: No space left on device"))
      << testing::PrintToString(screen);
  kept = saved_match(file);
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->ended);
  EXPECT_EQ(field(*kept, "home_score"), 3);
}

struct RefusedMatchFileCase {
  const char* what;
  void (*make)(const std::string& file);
  const char* message;
};

// Something at the name that cannot be a match file to read: refused at once, before the console
// is drawn, exit 2, the thing left as it was.
TEST(MatchFileFaults, WhatCannotBeReadIsRefusedAndLeftAlone) {
  const RefusedMatchFileCase cases[] = {
      {"a FIFO", [](const std::string& file) { ::mkfifo(file.c_str(), 0600); },
       "is a FIFO, not a regular file"},
      {"a match file the program may not read",
       [](const std::string& file) {
         std::ofstream(file) << "scoreboard-match 1\n";
         ::chmod(file.c_str(), 0200);
       },
       "Permission denied"},
  };
  for (const RefusedMatchFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    Session session(80, 30);
    // The program runs as another user, which root, who reads everything, is not.
    const std::string folder = session.folder() + "/matches";
    std::filesystem::create_directory(folder);
    ::chmod(session.folder().c_str(), 0755);
    ::chmod(folder.c_str(), 0777);
    const std::string file = folder + "/match";
    c.make(file);
    struct stat before {};
    ASSERT_EQ(::lstat(file.c_str(), &before), 0);
    RunOptions options = with_file(file);
    if (::geteuid() == 0) options.runner = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    const auto started = std::chrono::steady_clock::now();
    ProgramRun run(session, program, options);
    Screen screen;
    EXPECT_EQ(run.wait_exit_status(screen), 2) << testing::PrintToString(screen);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    screen = session.capture_joined();
    EXPECT_TRUE(contains(screen, c.message)) << testing::PrintToString(screen);
    EXPECT_TRUE(contains(screen, "It is left as it is")) << testing::PrintToString(screen);
    EXPECT_FALSE(contains(screen, banner));
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  }
}

// A link planted at the temporary's name is removed, never written through.
TEST(MatchFileFaults, ALinkAtTheTemporarysNameIsNeverFollowed) {
  Session session(80, 30);
  const std::string file = session.folder() + "/match";
  const std::string victim = session.folder() + "/victim";
  std::ofstream(victim) << "not to be touched\n";
  std::filesystem::create_symlink(victim, file + ".tmp");
  ProgramRun run(session, program, with_file(file));
  start_console(session);
  session.press({"F1"});
  ASSERT_TRUE(file_holds_points(file, 1));
  EXPECT_EQ(read_text(victim), "not to be touched\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file + ".tmp")));
  Screen screen;
  EXPECT_FALSE(contains(session.capture(), "match NOT saved"));
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0);
  EXPECT_EQ(read_text(victim), "not to be touched\n");
}

// Two programs on one file would write over each other's match: the second is refused, the
// first goes on saving.
TEST(MatchFileFaults, ASecondProgramOnTheSameFileIsRefused) {
  Session first_session(80, 30);
  const std::string file = first_session.folder() + "/match";
  ProgramRun first(first_session, program, with_file(file));
  start_console(first_session);
  first_session.press({"F1"});
  ASSERT_TRUE(file_holds_points(file, 1));

  Session second_session(80, 30);
  ProgramRun second(second_session, program, with_file(file));
  Screen screen;
  EXPECT_EQ(second.wait_exit_status(screen), 2) << testing::PrintToString(screen);
  screen = second_session.capture_joined();
  EXPECT_TRUE(contains(screen, "match file " + file + " is in use by another program (process " +
                                   std::to_string(first.pid()) + ")"))
      << testing::PrintToString(screen);
  EXPECT_FALSE(contains(screen, banner));

  first_session.press({"F1"});
  ASSERT_TRUE(file_holds_points(file, 2));
  first_session.press({"x"});
  EXPECT_EQ(first.wait_exit_status(screen), 0);
  const std::optional<SavedMatch> last = saved_match(file);
  ASSERT_TRUE(last.has_value());
  EXPECT_TRUE(last->ended);
}

}  // namespace
}  // namespace sb::tmux
