#include "resume/file_ops.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "resume_fixtures.h"

namespace sb {
namespace {

using ::testing::HasSubstr;
using testing::ScratchDirectory;

TEST(FileOps, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
  ScratchDirectory dir;
  for (const std::string text : {"a long first version\n", "short\n", ""}) {
    ASSERT_EQ(write_file_atomically(dir / "m", dir / "m.tmp", text), "");
    EXPECT_EQ(read_text_file(dir / "m").text, text);
    EXPECT_FALSE(std::filesystem::exists(dir / "m.tmp"));
  }
}

TEST(FileOps, AtomicWriteIntoAMissingFolderFailsNamingIt) {
  ScratchDirectory dir;
  const std::string error =
      write_file_atomically(dir / "gone" / "m", dir / "gone" / "m.tmp", "text\n");
  EXPECT_THAT(error, HasSubstr("gone"));
}

TEST(FileOps, ReadTellsAMissingFileFromAnUnreadableOne) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir / "folder");
  const ReadResult missing = read_text_file(dir / "m");
  EXPECT_TRUE(missing.missing);
  EXPECT_FALSE(missing.text.has_value());
  const ReadResult folder = read_text_file(dir / "folder");
  EXPECT_FALSE(folder.missing);
  EXPECT_FALSE(folder.text.has_value());
  EXPECT_THAT(folder.error, HasSubstr("folder"));
}

TEST(FileOps, WritableFolderCheck) {
  ScratchDirectory dir;
  EXPECT_EQ(check_writable_folder(dir / "m"), "");
  EXPECT_THAT(check_writable_folder(dir / "gone" / "m"), HasSubstr("gone"));
}

}  // namespace
}  // namespace sb
