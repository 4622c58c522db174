#include "resume/start_decision.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "resume/match_file.h"
#include "resume_fixtures.h"

namespace sb {
namespace {

using testing::fake_fields;
using testing::fake_program;
using ::testing::HasSubstr;
using testing::ScratchDirectory;

constexpr std::time_t now = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
constexpr const char* now_stamp = "20270115T080000Z";

SavedMatch whole_match(bool ended = false) {
  return {fake_program,
          ended,
          {{"home_score", 5},
           {"minutes", 7},
           {"played_seconds", 30},
           {"running", 1},
           {"attack_running", 1},
           {"prev_hundredths", 12}}};
}

void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

using testing::file_contents;

std::vector<std::string> names_in(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StartDecision, ResumesAMatchThatWasNotEnded) {
  ScratchDirectory dir;
  write(dir / "match", encode_match_file(whole_match()));
  const StartDecision decision = decide_start(dir / "match", fake_program, fake_fields, now);
  ASSERT_TRUE(decision.resume_values.has_value());
  EXPECT_EQ(*decision.resume_values, (std::vector<int32_t>{5, 7, 30, 1, 1, 12}));
  EXPECT_THAT(decision.notes, ::testing::ElementsAre(HasSubstr("resuming")));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"match"});
}

TEST(StartDecision, StartsFreshWhenThereIsNoFileYet) {
  ScratchDirectory dir;
  const StartDecision decision = decide_start(dir / "match", fake_program, fake_fields, now);
  EXPECT_FALSE(decision.resume_values.has_value());
  EXPECT_EQ(decision.refusal, "");
  EXPECT_THAT(decision.notes, ::testing::ElementsAre(HasSubstr("no match file")));
  EXPECT_THAT(decision.notes[0], HasSubstr("starting a new match"));
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// A stray "x" loses nothing: the next start moves the ended match aside under the time it was
// saved, before the new match's first save could overwrite it, and says where.
TEST(StartDecision, KeepsAMatchEndedWithXBesideItUnderItsTime) {
  ScratchDirectory dir;
  const std::string text = encode_match_file(whole_match(true));
  write(dir / "match", text);
  constexpr std::time_t ended = 1'799'990'000;  // 2027-01-15 05:13:20 UTC
  const timespec times[2] = {{ended, 0}, {ended, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "match").c_str(), times, 0), 0);

  const StartDecision decision = decide_start(dir / "match", fake_program, fake_fields, now);
  const std::string kept = "match.ended-20270115T051320Z";
  EXPECT_FALSE(decision.resume_values.has_value());
  EXPECT_THAT(decision.notes, ::testing::ElementsAre(HasSubstr("was ended with \"x\"")));
  EXPECT_THAT(decision.notes[0], HasSubstr("kept as " + (dir / kept).string()));
  EXPECT_THAT(decision.notes[0], HasSubstr("starting a new match"));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{kept});
  EXPECT_EQ(file_contents(dir / kept), text);
  EXPECT_EQ(decision.kept_ended, dir / kept) << "for the offer to take it back";
}

// --reopen: the match ended with "x" is resumed as a match not ended is (its clock is stopped by
// the restore), and stays where it is.
TEST(StartDecision, ReopensAMatchEndedWithX) {
  ScratchDirectory dir;
  write(dir / "match", encode_match_file(whole_match(true)));
  const StartDecision decision = decide_start(dir / "match", fake_program, fake_fields, now, true);
  ASSERT_TRUE(decision.resume_values.has_value());
  EXPECT_EQ(*decision.resume_values, (std::vector<int32_t>{5, 7, 30, 1, 1, 12}));
  EXPECT_THAT(decision.notes, ::testing::ElementsAre(HasSubstr("reopening the match")));
  EXPECT_THAT(decision.notes[0], HasSubstr("ended with \"x\""));
  EXPECT_THAT(decision.notes[0], HasSubstr("with the clock stopped"));
  EXPECT_TRUE(decision.kept_ended.empty());
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"match"});
}

// --reopen with nothing ended to reopen: the file is taken as --resume alone takes it, and the
// operator is told.
TEST(StartDecision, ReopenWithoutAnEndedMatchSaysSo) {
  ScratchDirectory dir;
  write(dir / "match", encode_match_file(whole_match()));
  StartDecision decision = decide_start(dir / "match", fake_program, fake_fields, now, true);
  EXPECT_TRUE(decision.resume_values.has_value());
  EXPECT_THAT(decision.notes, ::testing::ElementsAre(HasSubstr("resuming"),
                                                     HasSubstr("no match ended with \"x\"")));
  std::filesystem::remove(dir / "match");
  decision = decide_start(dir / "match", fake_program, fake_fields, now, true);
  EXPECT_FALSE(decision.resume_values.has_value());
  EXPECT_THAT(decision.notes, ::testing::ElementsAre(HasSubstr("starting a new match"),
                                                     HasSubstr("no match ended with \"x\"")));
}

struct UnusableCase {
  const char* what;
  std::filesystem::path (*make)(const ScratchDirectory& dir);
  const char* reason;
};

// Something at the name that the program cannot read as a match file: it does not start, and
// leaves the thing exactly as it was.
TEST(StartDecision, RefusesToStartOnWhatItCannotReadAndLeavesItAlone) {
  const UnusableCase cases[] = {
      {"a directory",
       [](const ScratchDirectory& dir) {
         std::filesystem::create_directory(dir / "match");
         return dir / "match";
       },
       "is a directory"},
      {"a FIFO",
       [](const ScratchDirectory& dir) {
         ::mkfifo((dir / "match").c_str(), 0600);
         return dir / "match";
       },
       "is a FIFO"},
      {"a file larger than any record",
       [](const ScratchDirectory& dir) {
         write(dir / "match", std::string(match_file_size_limit * 4, 'x'));
         return dir / "match";
       },
       "larger than any match record"},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    const std::filesystem::path path = c.make(dir);
    const auto before = std::filesystem::symlink_status(path).type();
    const StartDecision decision = decide_start(path, fake_program, fake_fields, now);
    EXPECT_THAT(decision.refusal, HasSubstr(c.reason));
    EXPECT_THAT(decision.refusal, HasSubstr("left as it is"));
    EXPECT_FALSE(decision.resume_values.has_value());
    EXPECT_TRUE(decision.notes.empty());
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"match"});
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
  }
}

struct RefusedCase {
  const char* what;
  std::string text;
  const char* reason;
};

std::vector<RefusedCase> refused_cases() {
  const std::string good = encode_match_file(whole_match());
  SavedMatch foreign = whole_match();
  foreign.program = "countup-console";
  SavedMatch out_of_range = whole_match();
  out_of_range.fields[2].value = 60;
  std::string corrupted = good;
  corrupted[good.find("home_score 5")] = 'H';
  return {
      {"truncated", good.substr(0, good.size() / 2), "incomplete"},
      {"corrupted", corrupted, "checksum"},
      {"another program's", encode_match_file(foreign), "countup-console"},
      {"a field out of range", encode_match_file(out_of_range), "played_seconds holds 60"},
      {"not a match file", "hello\n", "not a match file"},
  };
}

TEST(StartDecision, RefusesABadFileSetsItAsideAndStartsFresh) {
  for (const RefusedCase& c : refused_cases()) {
    ScratchDirectory dir;
    write(dir / "match", c.text);
    const StartDecision decision = decide_start(dir / "match", fake_program, fake_fields, now);
    const std::string kept = std::string("match.rejected-") + now_stamp;

    EXPECT_FALSE(decision.resume_values.has_value()) << c.what;
    ASSERT_EQ(decision.notes.size(), 2U) << c.what;
    EXPECT_THAT(decision.notes[0], HasSubstr("refused: ")) << c.what;
    EXPECT_THAT(decision.notes[0], HasSubstr(c.reason)) << c.what;
    EXPECT_THAT(decision.notes[0], HasSubstr("starting a new match")) << c.what;
    EXPECT_THAT(decision.notes[1], HasSubstr(kept)) << c.what;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{kept}) << c.what;
    EXPECT_EQ(file_contents(dir / kept), c.text) << c.what;
  }
}

TEST(StartDecision, NeverOverwritesAnEarlierRefusedFile) {
  ScratchDirectory dir;
  const std::string texts[] = {"first\n", "second\n", "third\n"};
  for (const std::string& text : texts) {
    write(dir / "match", text);
    decide_start(dir / "match", fake_program, fake_fields, now);
  }
  const std::string kept = std::string("match.rejected-") + now_stamp;
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{kept, kept + "-2", kept + "-3"}));
  EXPECT_EQ(file_contents(dir / kept), texts[0]);
  EXPECT_EQ(file_contents(dir / (kept + "-2")), texts[1]);
  EXPECT_EQ(file_contents(dir / (kept + "-3")), texts[2]);
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// Where no free name is left beside the file, it cannot be kept: the program does not start
// and the ended match stays where it is, never overwritten by the new match's first save.
TEST(StartDecision, AnEndedMatchThatCannotBeKeptAsideRefusesTheStartAndStaysAsItIs) {
  ScratchDirectory dir;
  const std::string text = encode_match_file(whole_match(true));
  write(dir / "match", text);
  constexpr std::time_t ended = 1'799'990'000;
  const timespec times[2] = {{ended, 0}, {ended, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "match").c_str(), times, 0), 0);
  const std::string base = "match.ended-20270115T051320Z";
  write(dir / base, "taken");
  for (int number = 2; number <= 999; ++number) {
    write(dir / (base + "-" + std::to_string(number)), "taken");
  }
  const StartDecision decision = decide_start(dir / "match", fake_program, fake_fields, now);
  EXPECT_THAT(decision.refusal, HasSubstr("cannot be kept"));
  EXPECT_THAT(decision.refusal, HasSubstr("left as it is"));
  EXPECT_FALSE(decision.resume_values.has_value());
  EXPECT_EQ(file_contents(dir / "match"), text);
}

}  // namespace
}  // namespace sb
