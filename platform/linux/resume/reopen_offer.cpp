#include "resume/reopen_offer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "resume/file_ops.h"
#include "resume/match_file.h"
#include "resume/match_saver.h"

namespace sb {

std::string reopen_options(const std::filesystem::path& file) {
  return "--resume " + file.string() + " --reopen";
}

std::string reopen_advice(const std::filesystem::path& file, const std::filesystem::path& kept) {
  return "the last match was ended with \"x\" and is kept as " + kept.filename().string() +
         ": to go on with it, end this one with \"x\" before anything else and start with " +
         reopen_options(file);
}

std::string put_back(const std::filesystem::path& kept, const std::filesystem::path& file) {
  const ReadResult read = read_text_file(kept, match_file_size_limit);
  if (!read.text.has_value()) return read.missing ? "cannot read " + kept.string() : read.error;
  const SaverTarget target = saver_target_for(file);
  if (std::string error = write_file_atomically(target.file, target.temp, *read.text);
      !error.empty()) {
    return error;
  }
  if (::unlink(kept.c_str()) != 0) {
    return "cannot remove " + kept.string() + ": " + std::strerror(errno);
  }
  return {};
}

}  // namespace sb
