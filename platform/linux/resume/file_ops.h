#pragma once
// The few file operations a match file needs, on POSIX calls so that every step's error is seen.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace sb {

struct ReadResult {
  bool missing = false;  // the file does not exist
  std::optional<std::string> text;
  std::string error;  // why it could not be read, when it exists
};

ReadResult read_text_file(const std::filesystem::path& file);

// Writes the text to temp, syncs it, renames it over file and syncs the directory, so that file
// holds either its old or its new contents whatever happens. Returns the error, empty when done.
std::string write_file_atomically(const std::filesystem::path& file,
                                  const std::filesystem::path& temp, const std::string& text);

// Why file cannot be written where it is (its folder missing or not writable); empty when it
// can.
std::string check_writable_folder(const std::filesystem::path& file);

struct SetAsideResult {
  std::filesystem::path moved_to;  // empty when the file could not be moved
  std::string error;
};

// Renames file to "<file>.rejected-<UTC time of now>" (with "-2", "-3", ... added when that
// name is taken); an earlier rejected file is never overwritten.
SetAsideResult set_aside(const std::filesystem::path& file, std::time_t now);

}  // namespace sb
