#include "resume/file_ops.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "resume/match_file.h"
#include "resume_fixtures.h"

namespace sb {
namespace {

using ::testing::HasSubstr;
using testing::ScratchDirectory;

using testing::file_contents;

TEST(FileOps, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
  ScratchDirectory dir;
  // The texts shrink from save to save, so bytes left over from the longer one would show. The
  // empty text must come back as a file that was read and is empty, which differs from no text at
  // all.
  for (const std::string text : {"a long first version\n", "short\n", ""}) {
    ASSERT_EQ(write_file_atomically(dir / "m", dir / "m.tmp", text), "");
    EXPECT_EQ(read_text_file(dir / "m", match_file_size_limit).text, text);
    EXPECT_FALSE(std::filesystem::exists(dir / "m.tmp"));
  }
}

TEST(FileOps, AtomicWriteIntoAMissingFolderFailsNamingIt) {
  ScratchDirectory dir;
  const std::string error =
      write_file_atomically(dir / "gone" / "m", dir / "gone" / "m.tmp", "text\n");
  EXPECT_THAT(error, HasSubstr("gone"));
}

// plant runs after the victim file is written and before the save, so a link can point at a file
// that already has contents.
struct PlantedCase {
  const char* what;
  void (*plant)(const ScratchDirectory& dir);
};

// Whatever waits at the temporary's name is removed, never written through: the file a planted
// link points to keeps its contents, and the save goes where it belongs.
TEST(FileOps, AtomicWriteNeverWritesThroughWhatIsFoundAtTheTemporarysName) {
  const PlantedCase cases[] = {
      {"a temporary left by a run that died",
       [](const ScratchDirectory& dir) { std::ofstream(dir / "m.tmp") << "half a rec"; }},
      {"a link to another file",
       [](const ScratchDirectory& dir) {
         std::filesystem::create_symlink(dir / "victim", dir / "m.tmp");
       }},
      {"a link to nowhere",
       [](const ScratchDirectory& dir) {
         std::filesystem::create_symlink(dir / "nothing-here", dir / "m.tmp");
       }},
  };
  for (const PlantedCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    std::ofstream(dir / "victim") << "not to be touched\n";
    c.plant(dir);
    ASSERT_EQ(write_file_atomically(dir / "m", dir / "m.tmp", "the record\n"), "");
    EXPECT_EQ(file_contents(dir / "m"), "the record\n");
    EXPECT_EQ(file_contents(dir / "victim"), "not to be touched\n");
    // symlink_status looks at the link itself. Plain exists follows links, so it would report a
    // dangling link left at m.tmp as gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "m.tmp")));
    // Opening the dangling link with permission to create would have made this file.
    EXPECT_FALSE(std::filesystem::exists(dir / "nothing-here"));
  }
}

// Unlike a stale file or link, a folder at m.tmp is not cleared away: the save fails with the path
// and the system's reason, and the record saved before stays whole.
TEST(FileOps, ADirectoryAtTheTemporarysNameFailsTheSaveAndKeepsTheFile) {
  ScratchDirectory dir;
  ASSERT_EQ(write_file_atomically(dir / "m", dir / "m.tmp", "good record\n"), "");
  std::filesystem::create_directory(dir / "m.tmp");
  const std::string error = write_file_atomically(dir / "m", dir / "m.tmp", "newer record\n");
  EXPECT_THAT(error, HasSubstr("m.tmp"));
  EXPECT_THAT(error, HasSubstr("Is a directory"));
  EXPECT_EQ(file_contents(dir / "m"), "good record\n");
}

// make puts one thing into the scratch folder and returns the path to read, which need not lie in
// that folder (/dev/zero).
struct ReadCase {
  const char* what;
  std::filesystem::path (*make)(const ScratchDirectory& dir);
  const char* error;  // nullptr: read
};

// Only a regular file of a match file's size is read; anything else is refused without waiting
// on it, following it or reading it whole.
TEST(FileOps, ReadsOnlyARegularFileOfAMatchFilesSize) {
  const ReadCase cases[] = {
      {"a match-sized file",
       [](const ScratchDirectory& dir) {
         std::ofstream(dir / "m") << std::string(match_file_size_limit, 'x');
         return dir / "m";
       },
       nullptr},
      {"a link to a match-sized file (the saves would replace the link, not its file)",
       [](const ScratchDirectory& dir) {
         std::ofstream(dir / "m") << "record\n";
         std::filesystem::create_symlink(dir / "m", dir / "link");
         return dir / "link";
       },
       "is a symbolic link, not a regular file"},
      {"a directory",
       [](const ScratchDirectory& dir) {
         std::filesystem::create_directory(dir / "folder");
         return dir / "folder";
       },
       "is a directory, not a regular file"},
      {"a FIFO nobody writes",
       [](const ScratchDirectory& dir) {
         ::mkfifo((dir / "fifo").c_str(), 0600);
         return dir / "fifo";
       },
       "is a FIFO, not a regular file"},
      {"an endless device",
       [](const ScratchDirectory&) { return std::filesystem::path("/dev/zero"); },
       "is a character device, not a regular file"},
      {"one byte over the size of any record",
       [](const ScratchDirectory& dir) {
         std::ofstream(dir / "big") << std::string(match_file_size_limit + 1, 'x');
         return dir / "big";
       },
       "larger than any match record"},
      {"an 8 GB file",
       [](const ScratchDirectory& dir) {
         std::ofstream(dir / "huge").close();
         std::filesystem::resize_file(dir / "huge", 8ULL << 30);  // sparse: no disk used
         return dir / "huge";
       },
       "larger than any match record"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    const std::filesystem::path path = c.make(dir);
    const ReadResult read = read_text_file(path, match_file_size_limit);
    EXPECT_FALSE(read.missing);
    if (c.error == nullptr) {
      EXPECT_TRUE(read.text.has_value()) << read.error;
      EXPECT_GT(read.modified, 0);
    } else {
      EXPECT_FALSE(read.text.has_value());
      EXPECT_THAT(read.error, HasSubstr(path.string()));
      EXPECT_THAT(read.error, HasSubstr(c.error));
    }
  }
}

TEST(FileOps, ReadTellsAMissingFileFromOneThatCannotBeReached) {
  ScratchDirectory dir;
  std::ofstream(dir / "file") << "x";
  const ReadResult missing = read_text_file(dir / "m", match_file_size_limit);
  EXPECT_TRUE(missing.missing);
  EXPECT_FALSE(missing.text.has_value());
  // Here a regular file stands where a folder is needed. The system reports that differently from
  // a name that is absent, and the result must not claim that there is simply no saved match.
  const ReadResult through_a_file = read_text_file(dir / "file" / "m", match_file_size_limit);
  EXPECT_FALSE(through_a_file.missing);
  EXPECT_THAT(through_a_file.error, HasSubstr("Not a directory"));
}

TEST(FileOps, WritableFolderCheck) {
  ScratchDirectory dir;
  // The file itself does not exist yet; the check is about the folder that would hold it.
  EXPECT_EQ(check_writable_folder(dir / "m"), "");
  EXPECT_THAT(check_writable_folder(dir / "gone" / "m"), HasSubstr("gone"));
}

// Another process holding the lock, as a second program on the same file would find the first.
class LockHolder {
 public:
  // The lock is taken in a child because fcntl locks belong to a process: a second request from
  // the same process would not conflict. The constructor returns after the child has reported over
  // the pipe, so the lock is in place before the test goes on.
  explicit LockHolder(const std::filesystem::path& lock_file) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0644);
      // The braces zero the start and length, and a length of 0 means up to the end of the file
      // however long it grows, so the lock covers the whole file.
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      // F_SETLK fails at once where F_SETLKW would wait, so the child answers either way.
      const char answer = fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
      [[maybe_unused]] const ssize_t told = ::write(ready[1], &answer, 1);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    // The parent has closed its own write end, so if the child dies before answering, read returns
    // 0 instead of blocking and the answer stays 'n'.
    char answer = 'n';
    EXPECT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    ::close(ready[0]);
  }
  ~LockHolder() { end(); }
  // Can be called early and again by the destructor. The guard also matters after a failed fork:
  // kill with a pid of -1 would signal every process the user may signal. Waiting for the child
  // makes sure it has ended before the next attempt at the lock.
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

TEST(FileLock, ASecondProgramOnTheSameFileIsRefusedUntilTheFirstHasGone) {
  ScratchDirectory dir;
  LockHolder first(dir / "m.lock");
  const LockResult second = lock_beside(dir / "m");
  EXPECT_FALSE(second.lock.held());
  EXPECT_THAT(second.refusal,
              HasSubstr("in use by another program (process " + std::to_string(first.pid()) + ")"));
  first.end();  // however a program ends, the kernel drops its lock
  const LockResult after = lock_beside(dir / "m");
  EXPECT_TRUE(after.lock.held());
  EXPECT_EQ(after.refusal, "");
}

TEST(FileLock, ALinkAtTheLocksNameIsRefusedNotFollowed) {
  ScratchDirectory dir;
  // The link's target does not exist, so following it while creating the lock file would leave a
  // new file there, which the last check looks for.
  std::filesystem::create_symlink(dir / "elsewhere", dir / "m.lock");
  const LockResult locked = lock_beside(dir / "m");
  EXPECT_FALSE(locked.lock.held());
  EXPECT_THAT(locked.refusal, HasSubstr("symbolic link"));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

TEST(FileLock, AFolderWhereNothingCanBeSavedNeedsNoLock) {
  ScratchDirectory dir;
  const LockResult locked = lock_beside(dir / "gone" / "m");
  // Not held and yet no refusal is a third outcome, so an empty refusal alone does not mean that
  // the lock was obtained.
  EXPECT_FALSE(locked.lock.held());
  EXPECT_EQ(locked.refusal, "");
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// What lock_beside tells a program run as another user (nobody), found in a child process.
std::string refusal_as_nobody(const std::filesystem::path& file) {
  int answer[2];
  EXPECT_EQ(::pipe(answer), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    std::string told = "cannot become nobody";
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
      const LockResult locked = lock_beside(file);
      told = locked.lock.held() ? "held" : locked.refusal;
    }
    [[maybe_unused]] const ssize_t written = ::write(answer[1], told.data(), told.size());
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string told;
  char buffer[512];
  for (ssize_t got; (got = ::read(answer[0], buffer, sizeof buffer)) > 0;) {
    told.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(answer[0]);
  ::waitpid(child, nullptr, 0);
  return told;
}

// A lock file left by an earlier run as root (sudo): a program of another user cannot open it.
// It must not run without the lock, where a second program would write over its match: it is
// refused, told why and how to mend it.
TEST(FileLock, ALockFileThatCannotBeOpenedIsARefusalWithTheFix) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to leave a lock file of another user";
  ScratchDirectory dir;
  ::chmod(dir.path().c_str(), 0777);
  std::ofstream(dir / "m.lock").close();
  ::chmod((dir / "m.lock").c_str(), 0600);
  const std::string refusal = refusal_as_nobody(dir / "m");
  EXPECT_THAT(refusal, HasSubstr((dir / "m.lock").string()));
  EXPECT_THAT(refusal, HasSubstr("Permission denied"));
  EXPECT_THAT(refusal, HasSubstr("remove it"));
}

}  // namespace
}  // namespace sb
