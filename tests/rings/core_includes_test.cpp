// The first ring stays freestanding: every file of the core, of the simulator library and of the
// board's model includes only headers of an allow-list that build without an operating system,
// exceptions or a heap, and its own headers only from those same parts of the tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace sb::testing {
namespace {

namespace fs = std::filesystem;

const fs::path source_root = SOURCE_ROOT;

// Headers that compile to plain code: no allocation, no exception, no stream, thread or clock.
const std::set<std::string> allowed_system_headers = {
    "array",   "bit",     "climits",     "compare",          "concepts",
    "cstddef", "cstdint", "cstring",     "initializer_list", "limits",
    "new",     "span",    "type_traits", "utility",
};

// The freestanding parts of the tree: where their files are, and where their own includes may
// point (include paths are relative to these folders).
const std::vector<fs::path> freestanding_files = {
    "src",
    "platform/sim/dumps.cpp",
    "platform/sim/dumps.h",
    "platform/sim/program_board.h",
    "platform/sim/script.cpp",
    "platform/sim/script.h",
    "platform/sim/script_recording.cpp",
    "platform/sim/script_recording.h",
    "platform/sim/script_summary.cpp",
    "platform/sim/sim_undo.cpp",
    "platform/sim/sim_undo.h",
    "platform/sim/sim_platform.cpp",
    "platform/sim/sim_platform.h",
    "platform/sim/simulator.cpp",
    "platform/sim/simulator.h",
    "platform/sim/text_io.cpp",
    "platform/sim/text_io.h",
    "board/virtual_board.cpp",
    "board/virtual_board.h",
    "platform/common/text_screen.cpp",
    "platform/common/text_screen.h",
    "platform/common/cp437.cpp",
    "platform/common/command_journal.cpp",
    "platform/common/command_journal.h",
    "platform/common/forwarding_platform.h",
};
const std::vector<fs::path> include_folders = {"src", ".", "platform/sim", "platform/common"};

bool is_source(const fs::path& path) {
  return path.extension() == ".h" || path.extension() == ".cpp";
}

std::vector<fs::path> files_to_check() {
  std::vector<fs::path> files;
  for (const fs::path& part : freestanding_files) {
    const fs::path place = source_root / part;
    if (fs::is_directory(place)) {
      for (const auto& entry : fs::recursive_directory_iterator(place)) {
        if (entry.is_regular_file() && is_source(entry.path())) files.push_back(entry.path());
      }
    } else {
      files.push_back(place);
    }
  }
  return files;
}

bool in_freestanding_part(const fs::path& file) {
  const fs::path relative = fs::relative(file, source_root);
  for (const fs::path& part : freestanding_files) {
    const auto [part_end, file_at] =
        std::mismatch(part.begin(), part.end(), relative.begin(), relative.end());
    if (part_end == part.end()) return true;
  }
  return false;
}

// What is wrong with one #include line; empty when it is allowed.
std::string include_fault(const std::string& line) {
  const size_t open = line.find_first_of("<\"", line.find("include"));
  if (open == std::string::npos) return "an include of a macro";
  const char close = line[open] == '<' ? '>' : '"';
  const size_t end = line.find(close, open + 1);
  const std::string header = line.substr(open + 1, end - open - 1);
  if (close == '>') {
    return allowed_system_headers.count(header) != 0 ? "" : "<" + header + "> is not freestanding";
  }
  for (const fs::path& folder : include_folders) {
    const fs::path found = source_root / folder / header;
    if (fs::exists(found)) {
      return in_freestanding_part(found) ? "" : "\"" + header + "\" is outside the first ring";
    }
  }
  return "\"" + header + "\" is not found";
}

TEST(FirstRing, IncludesOnlyFreestandingHeadersAndItsOwnFiles) {
  const std::vector<fs::path> files = files_to_check();
  ASSERT_GT(files.size(), 40u) << "the core is where it should be";
  for (const fs::path& file : files) {
    std::ifstream in(file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      const size_t hash = line.find_first_not_of(" \t");
      if (hash == std::string::npos || line[hash] != '#') continue;
      const size_t word = line.find_first_not_of(" \t", hash + 1);
      if (line.compare(word, 7, "include") != 0) continue;
      EXPECT_EQ(include_fault(line), "")
          << fs::relative(file, source_root).string() << ":" << number << ": " << line;
    }
  }
}

}  // namespace
}  // namespace sb::testing
