// A real program started with match files it must refuse, and ended in the two ways that leave
// a match file behind: "x", which ends the match, and a signal, which does not.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "pty_program.h"
#include "resume/file_ops.h"
#include "resume/match_file.h"
#include "resume_fixtures.h"

namespace sb {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::PtyProgram;
using testing::ScratchDirectory;

constexpr auto patience = 15s;
constexpr const char* program_path = COUNTDOWN_CONSOLE_PATH;
constexpr const char* console_banner = "KVARDEL";
constexpr const char* home_plus_one = "\x1bOP";  // F1

std::vector<std::string> arguments(const std::filesystem::path& file) {
  return {"--resume", file.string(), "--speaker", "none"};
}

int32_t field(const SavedMatch& match, const std::string& name) {
  for (const SavedField& saved : match.fields) {
    if (saved.name == name) return saved.value;
  }
  ADD_FAILURE() << "no field " << name;
  return -1;
}

// Waits until the file holds a whole match that satisfies the test.
template <typename Test>
std::optional<SavedMatch> wait_for_match(const std::filesystem::path& file, Test test) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < give_up) {
    const ReadResult read = read_text_file(file, match_file_size_limit);
    if (read.text.has_value()) {
      std::optional<SavedMatch> match = decode_match_file(*read.text).match;
      if (match.has_value() && test(*match)) return match;
    }
    std::this_thread::sleep_for(2ms);
  }
  return std::nullopt;
}

auto home_score_is(int32_t points) {
  return [points](const SavedMatch& m) { return field(m, "home_score") == points; };
}

std::string contents(const std::filesystem::path& file) {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

// A match of countdown-console with 2 home points, as the program saved it.
SavedMatch saved_match(const ScratchDirectory& dir) {
  PtyProgram program(program_path, arguments(dir / "made"));
  EXPECT_TRUE(program.wait_for_output(console_banner, patience));
  program.type(std::string("z") + home_plus_one + home_plus_one);
  std::optional<SavedMatch> match = wait_for_match(dir / "made", home_score_is(2));
  EXPECT_TRUE(match.has_value());
  return match.value_or(SavedMatch{});
}

struct RefusedFileRun {
  const char* what;
  std::string (*make)(const SavedMatch& good);
  const char* reason;
};

TEST(ProgramWithMatchFile, RefusesABadFileOnTheTerminalSetsItAsideAndStartsFresh) {
  ScratchDirectory made;
  const SavedMatch good = saved_match(made);
  const RefusedFileRun cases[] = {
      {"truncated",
       [](const SavedMatch& m) {
         const std::string text = encode_match_file(m);
         return text.substr(0, text.size() - 12);
       },
       "incomplete"},
      {"corrupted",
       [](const SavedMatch& m) {
         std::string text = encode_match_file(m);
         text[text.find("home_score 2") + 11] = '9';
         return text;
       },
       "checksum"},
      {"of another program",
       [](const SavedMatch& m) {
         SavedMatch foreign = m;
         foreign.program = "countup-horn-console";
         return encode_match_file(foreign);
       },
       "of countup-horn-console, not of countdown-console"},
      {"with a field out of range",
       [](const SavedMatch& m) {
         SavedMatch bad = m;
         for (SavedField& f : bad.fields) {
           if (f.name == "period") f.value = 4;
         }
         return encode_match_file(bad);
       },
       "field period holds 4"},
  };
  for (const RefusedFileRun& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    const std::string text = c.make(good);
    std::ofstream(dir / "match", std::ios::binary) << text;

    PtyProgram program(program_path, arguments(dir / "match"));
    ASSERT_TRUE(program.wait_for_output(console_banner, patience)) << program.output();
    const std::string output = program.output();
    const std::size_t refused = output.find("refused: ");
    ASSERT_NE(refused, std::string::npos) << output;
    EXPECT_LT(refused, output.find(console_banner)) << "told only after the console was drawn";
    EXPECT_THAT(output, HasSubstr(c.reason));

    // A fresh start saves the start values over the name; the refused file is kept aside.
    EXPECT_TRUE(wait_for_match(dir / "match", home_score_is(0)).has_value());
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().starts_with("match.rejected-")) aside.push_back(entry);
    }
    ASSERT_EQ(aside.size(), 1U);
    EXPECT_EQ(contents(aside[0]), text);
    EXPECT_THAT(output, HasSubstr(aside[0].filename().string()));
  }
}

struct EndCase {
  const char* what;
  void (*end)(PtyProgram&);
  bool match_ended;
  const char* next_start_note;
  int32_t next_start_points;
};

TEST(ProgramWithMatchFile, OnlyXEndsTheMatchASignalLeavesItResumable) {
  const EndCase cases[] = {
      {"x", [](PtyProgram& p) { p.type("x"); }, true, "was ended with \"x\"", 0},
      {"SIGTERM", [](PtyProgram& p) { p.send_signal(SIGTERM); }, false, "resuming", 1},
      {"SIGHUP", [](PtyProgram& p) { p.send_signal(SIGHUP); }, false, "resuming", 1},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    {
      PtyProgram program(program_path, arguments(dir / "match"));
      ASSERT_TRUE(program.wait_for_output(console_banner, patience));
      program.type(std::string("z") + home_plus_one);
      ASSERT_TRUE(wait_for_match(dir / "match", home_score_is(1)).has_value());
      c.end(program);
      ASSERT_TRUE(program.wait_for_exit(patience));
    }
    const std::optional<SavedMatch> last = wait_for_match(dir / "match", home_score_is(1));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->ended, c.match_ended);

    PtyProgram program(program_path, arguments(dir / "match"));
    ASSERT_TRUE(program.wait_for_output(c.next_start_note, patience)) << program.output();
    const std::optional<SavedMatch> next =
        wait_for_match(dir / "match", [](const SavedMatch& m) { return !m.ended; });
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(field(*next, "home_score"), c.next_start_points);

    // A match ended with "x" is kept beside the file under its time, and the start says where.
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().starts_with("match.ended-")) kept.push_back(entry);
    }
    ASSERT_EQ(kept.size(), c.match_ended ? 1U : 0U);
    if (c.match_ended) {
      EXPECT_THAT(program.output(), HasSubstr("it is kept as " + kept[0].string()));
      const std::optional<SavedMatch> ended = decode_match_file(contents(kept[0])).match;
      ASSERT_TRUE(ended.has_value());
      EXPECT_TRUE(ended->ended);
      EXPECT_EQ(field(*ended, "home_score"), 1);
    }
  }
}

}  // namespace
}  // namespace sb
