#pragma once
// The broker account of a court, read from a file that only its owner may read: never from the
// command line, where every user of the machine could see it, and never written anywhere.
//
// The file has one item a line, "#" lines and blank lines ignored:
//
//     username court1
//     password the rest of the line, blanks included

#include <filesystem>
#include <optional>
#include <string>

namespace sb::feed {

struct FeedCredentials {
  std::string username;
  std::string password;
};

// The account, or nullopt with why the file is refused in error: missing, not a regular file (or
// a link), belonging to another user, open to its group or to others, a line that is neither
// item, holds a NUL byte or gives an item a second time, or no username line. The error names
// the file and the line and never holds any part of its contents.
std::optional<FeedCredentials> read_credentials(const std::filesystem::path& file,
                                                std::string& error);

}  // namespace sb::feed
