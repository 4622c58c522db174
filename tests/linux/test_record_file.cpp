// The file --record writes: made anew for each run, an earlier recording kept beside it, and
// nothing but a regular file ever moved or written: a device node, a FIFO or a socket at the
// name (as root, `--record /dev/null` would otherwise replace the system's /dev/null) is
// refused and left where it is.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "record/record_file.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sb-record-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Scratch() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  std::filesystem::path path_;
};

struct NodeCase {
  const char* what;
  bool (*make)(const std::string& path);  // false: cannot be made here
  std::filesystem::file_type type;
  const char* reason;
};

bool make_socket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

TEST(RecordFile, ANodeAtTheNameIsRefusedAndLeftWhereItIs) {
  const NodeCase cases[] = {
      {"a copy of /dev/null",
       [](const std::string& path) {
         return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       std::filesystem::file_type::character, "is a character device, not a regular file"},
      {"a FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; },
       std::filesystem::file_type::fifo, "is a FIFO, not a regular file"},
      {"a socket", make_socket, std::filesystem::file_type::socket,
       "is a socket, not a regular file"},
      {"a link to a recording",
       [](const std::string& path) {
         std::ofstream(path + "-target") << "# an earlier recording\n";
         std::filesystem::create_symlink(path + "-target", path);
         return true;
       },
       std::filesystem::file_type::symlink, "is a symbolic link, not a regular file"},
  };
  std::string not_made;  // the kinds this machine cannot make (mknod needs root): the others run
  for (const NodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    const std::string path = dir / "rec";
    if (!c.make(path)) {
      not_made += std::string(not_made.empty() ? "" : ", ") + c.what;
      continue;
    }
    const std::vector<std::string> before = dir.names();
    const Outcome<OpenedRecordFile> opened = open_record_file(path);
    EXPECT_FALSE(opened.ok());
    EXPECT_THAT(opened.failure(), HasSubstr(path + " " + c.reason));
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.type);
    EXPECT_EQ(dir.names(), before);
    if (opened.ok()) ::close(opened.value().fd);
  }
  if (!not_made.empty()) GTEST_SKIP() << "cannot make " << not_made << " here";
}

// An earlier recording is kept beside the new one under the time of its last change, however
// many are there, on a file system with or without RENAME_NOREPLACE (this test runs both ways).
TEST(RecordFile, AnEarlierRecordingIsKeptAndNeverOverwritten) {
  Scratch dir;
  const std::string path = dir / "rec";
  for (int run = 0; run < 3; ++run) {
    const Outcome<OpenedRecordFile> opened = open_record_file(path);
    ASSERT_TRUE(opened.ok()) << opened.failure();
    const std::string text = "# run " + std::to_string(run) + "\n";
    ASSERT_EQ(::write(opened.value().fd, text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
    ::close(opened.value().fd);
    const timespec times[2] = {{1'800'000'000, 0}, {1'800'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"rec", "rec.20270115T080000Z", "rec.20270115T080000Z-2"}));
  std::ostringstream first;
  first << std::ifstream(dir / "rec.20270115T080000Z").rdbuf();
  EXPECT_EQ(first.str(), "# run 0\n");
}

TEST(RecordFile, ANameTooLongToKeepAnEarlierRecordingBesideIsRefusedAtTheStart) {
  Scratch dir;
  const std::string path = dir / std::string(245, 'r');
  const Outcome<OpenedRecordFile> opened = open_record_file(path);
  EXPECT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr("245 characters"));
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace sb
