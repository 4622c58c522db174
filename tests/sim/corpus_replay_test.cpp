// The recorded corpus, replayed through the simulator as scoreboard-sim runs it: every entry's
// trace, messages and exit status must be the recorded ones, byte for byte. In process, so that
// the sanitizer builds pay no process start per entry; the tool's own options and files are
// scoreboard_sim_test's.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs/catalogue.h"
#include "sim_undo.h"
#include "simulator.h"
#include "text_streams.h"

namespace sb::testing {
namespace {

const std::string corpus_folder = CORPUS_DIR;

struct CorpusEntry {
  std::string name;
  int status = 0;
  std::string program;
  SimulatorOptions options;
};

void PrintTo(const CorpusEntry& entry, std::ostream* out) { *out << entry.name; }

std::string read_plain(const std::string& path);

std::vector<CorpusEntry> corpus_entries() {
  std::vector<CorpusEntry> entries;
  std::ifstream list(corpus_folder + "/corpus.list");
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream words(line);
    CorpusEntry entry;
    words >> entry.name >> entry.status >> entry.program;
    for (std::string option; words >> option;) {
      if (option == "--no-port") entry.options.show_port = false;
    }
    entries.push_back(entry);
  }
  return entries;
}

bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

std::string read_plain(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string read_gzip(const std::string& path) {
  std::string text;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[1 << 16];
  for (int count; (count = gzread(file, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(count));
  }
  gzclose(file);
  return text;
}

std::string expected_trace(const std::string& name) {
  const std::string base = corpus_folder + "/" + name + ".trace";
  return file_exists(base + ".gz") ? read_gzip(base + ".gz") : read_plain(base);
}

std::string expected_errors(const std::string& name) {
  const std::string path = corpus_folder + "/" + name + ".stderr";
  return file_exists(path) ? read_plain(path) : std::string();
}

// Where two texts first differ, by line, with the two lines; empty when they are equal.
std::string first_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  const auto [at_expected, at_actual] =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto offset = at_expected - expected.begin();
  const auto line_number = std::count(expected.begin(), at_expected, '\n') + 1;
  const size_t line_start = expected.rfind('\n', offset == 0 ? 0 : offset - 1);
  const size_t from = line_start == std::string::npos || offset == 0 ? 0 : line_start + 1;
  auto line_at = [from](const std::string& text) {
    if (from >= text.size()) return std::string("(the end)");
    return text.substr(from, text.find('\n', from) - from);
  };
  return "line " + std::to_string(line_number) + ": expected \"" + line_at(expected) +
         "\", got \"" + line_at(actual) + "\" (" + std::to_string(expected.size()) +
         " bytes expected, " + std::to_string(actual.size()) + " got)";
}

class CorpusReplay : public ::testing::TestWithParam<CorpusEntry> {};

TEST_P(CorpusReplay, GivesTheRecordedTraceByteForByte) {
  const CorpusEntry& entry = GetParam();
  const ProgramInfo* program = find_program(entry.program.c_str());
  ASSERT_NE(program, nullptr) << entry.program;
  Simulator simulator(*program, entry.options);
  SimUndo undo(simulator.match_record());
  simulator.offer_undo(undo);
  MemoryLines script(read_plain(corpus_folder + "/" + entry.name + ".script"));
  StringSink trace;
  StringSink errors;
  EXPECT_EQ(simulator.run(script, trace, errors), entry.status);
  EXPECT_EQ(first_difference(expected_trace(entry.name), trace.text()), "");
  EXPECT_EQ(first_difference(expected_errors(entry.name), errors.text()), "");
}

std::string entry_test_name(const ::testing::TestParamInfo<CorpusEntry>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusReplay, ::testing::ValuesIn(corpus_entries()),
                         entry_test_name);

}  // namespace
}  // namespace sb::testing
