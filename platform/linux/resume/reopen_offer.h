#pragma once
// The match ended with "x", offered back (a stray "x" ends a match): the words that tell the
// operator how to go on with it, and the way back into FILE of a match that a start kept aside,
// once the new match begun instead is ended before anything happened in it.

#include <filesystem>
#include <string>

namespace sb {

// "--resume FILE --reopen": the options that go on with the match ended in FILE.
std::string reopen_options(const std::filesystem::path& file);

// Told while the new match is as it started: the last match was ended with "x", where it is
// kept, and how to go on with it.
std::string reopen_advice(const std::filesystem::path& file, const std::filesystem::path& kept);

// Puts the match kept aside back into FILE, over the new match that nothing happened in: written
// as every save is (aside, synced, renamed over), then the kept file removed. Returns the error,
// empty when done; on an error the kept file stays.
std::string put_back(const std::filesystem::path& kept, const std::filesystem::path& file);

}  // namespace sb
