#include "resume/resume_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "resume/file_ops.h"
#include "resume/match_file.h"
#include "resume/record_restore.h"
#include "resume_fixtures.h"

namespace sb {
namespace {

using testing::fake_fields;
using testing::fake_program;
using testing::FakeRecord;
using testing::file_contents;
using ::testing::HasSubstr;
using testing::ScratchDirectory;
using testing::ScreenPlatform;

constexpr std::time_t now = 1'800'000'000;

std::string row_text(const ScreenCells& cells, int row) {
  std::string text;
  for (const ScreenCell& cell : cells[row - 1]) text += static_cast<char>(cell.character);
  return text;
}

struct RestoreCase {
  std::vector<int32_t> saved;
  std::vector<int32_t> restored;
};

// Every clock stopped, and the step of the next tick measured from now (hundredths 47).
TEST(RecordRestore, PutsTheValuesBackWithEveryClockStoppedAndTheTickStepFromNow) {
  const RestoreCase cases[] = {
      {{5, 7, 30, 0, 0, 47}, {5, 7, 30, 0, 0, 47}},
      {{199, -5, 59, 1, 1, 0}, {199, -5, 59, 0, 0, 47}},
      {{0, 30, 0, 1, 0, 99}, {0, 30, 0, 0, 0, 47}},
  };
  for (const RestoreCase& c : cases) {
    FakeRecord record;
    restore_record({&record, fake_fields}, c.saved, WallTime{10, 20, 30, 47});
    EXPECT_EQ(read_record({&record, fake_fields}), c.restored);
  }
}

TEST(RecordRestore, NoticeSitsInsideTheFrameAndLeavesWhiteOnBlack) {
  ScreenPlatform platform;
  platform.set_background_colour(0);
  platform.set_text_colour(15);
  show_resumed_notice(platform);
  EXPECT_THAT(row_text(platform.screen.cells(), 19), HasSubstr("Resumed saved match"));
  EXPECT_EQ(platform.screen.attribute(), 0x0F);
}

// The notice goes once the clock runs: the row is left as the console's mask had it, white
// blanks on black inside the frame.
TEST(RecordRestore, TheNoticeErasedLeavesTheRowAsTheConsoleHadIt) {
  ScreenPlatform platform;
  platform.set_background_colour(0);
  platform.set_text_colour(15);
  platform.move_cursor(1, 19);
  platform.write_text(("\xBA" + std::string(78, ' ') + "\xBA").c_str());
  const ScreenCells mask = platform.screen.cells();
  show_resumed_notice(platform);
  ASSERT_NE(platform.screen.cells(), mask);
  erase_resumed_notice(platform);
  EXPECT_EQ(platform.screen.cells(), mask);
  EXPECT_EQ(platform.screen.attribute(), 0x0F);
}

// A program with the fake record, run through the real program frame: the console is drawn,
// the start values stored, then the host hook runs; "x" ends it at once.
class FakeProgram final : public ConsoleProgram {
 public:
  FrameProperties properties() const override { return {}; }
  void draw_console() override {}
  void reset_lines() override {}
  void store_start_values() override { record = {}; }
  void tick() override {}
  void dispatch_key(uint8_t&) override {}
  RecordView match_record() override { return view(); }
  RecordView view() { return {&record, fake_fields}; }

  FakeRecord record;
};

SavedMatch match_of(std::vector<int32_t> values, bool ended) {
  SavedMatch match{fake_program, ended, {}};
  for (std::size_t i = 0; i < values.size(); ++i)
    match.fields.push_back({fake_fields[i].name, values[i]});
  return match;
}

using testing::saved_match;

int32_t field_of(const std::optional<SavedMatch>& match, const std::string& name) {
  if (!match) return -1;
  for (const SavedField& field : match->fields) {
    if (field.name == name) return field.value;
  }
  return -1;
}

struct SessionCase {
  const char* what;
  std::optional<SavedMatch> file_before;
  bool resumes;
  FakeRecord record_at_start;
  // What "x" at once leaves in the file: the record the program started with, ended; or, where
  // the start kept an ended match aside, that match put back.
  bool ended_match_back;
};

TEST(ResumeSession, StartsTheProgramFromTheFileOnlyWhenItHoldsAnOpenMatch) {
  const SessionCase cases[] = {
      {"open match", match_of({12, 3, 40, 1, 1, 5}, false), true, {12, 3, 40, 0, 0, 47}, false},
      {"ended match", match_of({12, 3, 40, 1, 1, 5}, true), false, FakeRecord{}, true},
      {"no file", std::nullopt, false, FakeRecord{}, false},
  };
  for (const SessionCase& c : cases) {
    ScratchDirectory dir;
    if (c.file_before) std::ofstream(dir / "m") << encode_match_file(*c.file_before);
    ScreenPlatform platform;
    SnapshotChannel channel;
    FakeProgram program;
    ResumeSession session(dir / "m", fake_program, program.view(), platform, channel, now);
    EXPECT_EQ(session.resumes(), c.resumes) << c.what;
    run_program(platform, program, &session);

    FakeRecord expected = c.record_at_start;
    EXPECT_EQ(read_record(program.view()), read_record({&expected, fake_fields})) << c.what;
    ASSERT_TRUE(platform.screen_at_first_key.has_value()) << c.what;
    EXPECT_EQ(row_text(*platform.screen_at_first_key, 19).find("Resumed") != std::string::npos,
              c.resumes)
        << c.what;
    // No tick ran; "x" ends the match: the file holds the record it started with, ended.
    ASSERT_TRUE(session.finish(true).has_value()) << c.what;
    EXPECT_EQ(saved_match(dir / "m"),
              c.ended_match_back ? *c.file_before : match_of(read_record(program.view()), true))
        << c.what;
  }
}

// The resumed match's notice stays while the clock is stopped and goes at the first tick that
// finds the clock running; after that the session writes nothing more on the screen.
TEST(ResumeSession, TheResumedNoticeGoesOnceTheClockRuns) {
  ScratchDirectory dir;
  std::ofstream(dir / "m") << encode_match_file(match_of({12, 3, 40, 1, 1, 5}, false));
  ScreenPlatform platform;
  SnapshotChannel channel;
  FakeProgram program;
  ResumeSession session(dir / "m", fake_program, program.view(), platform, channel, now);
  session.after_start_values();  // as the program's start-up runs it, before the first tick
  const auto notice_shown = [&] {
    return row_text(platform.screen.cells(), 19).find("Resumed") != std::string::npos;
  };
  ASSERT_TRUE(notice_shown());
  session.after_tick();
  EXPECT_TRUE(notice_shown()) << "the clock still stopped";
  program.record.running = 1;
  session.after_tick();
  EXPECT_FALSE(notice_shown()) << "the clock runs";
  program.record.running = 0;
  platform.move_cursor(23, 19);
  platform.write_text("kept");
  session.after_tick();
  EXPECT_THAT(row_text(platform.screen.cells(), 19), HasSubstr("kept"))
      << "nothing is erased a second time";
  session.finish(false);
}

// A start that kept an ended match aside: while nothing has happened in the new match the
// operator is told how to go on with the ended one, and "x" at once gives the ended match its
// place back in the file, where --reopen finds it.
class KeptEndedMatch : public ::testing::Test {
 protected:
  KeptEndedMatch() { session.after_start_values(); }
  static bool write_file(const std::filesystem::path& file, const std::string& text) {
    return static_cast<bool>(std::ofstream(file) << text);
  }
  std::filesystem::path kept_file() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().starts_with("m.ended-")) return entry.path();
    }
    return {};
  }
  void publish(const FakeRecord& record) {
    TickSnapshot snapshot;
    snapshot.field_count = 6;
    const std::vector<int32_t> values =
        read_record({const_cast<FakeRecord*>(&record), fake_fields});
    std::copy(values.begin(), values.end(), snapshot.fields.begin());
    channel.publish(snapshot);
  }

  const std::string ended_text = encode_match_file(match_of({12, 3, 40, 0, 0, 5}, true));
  ScratchDirectory dir;
  const bool written = write_file(dir / "m", ended_text);  // before the session reads it
  ScreenPlatform platform;
  SnapshotChannel channel;
  FakeProgram program;
  ResumeSession session{dir / "m", fake_program, program.view(), platform, channel, now};
};

TEST_F(KeptEndedMatch, XBeforeAnythingHappenedPutsTheEndedMatchBack) {
  ASSERT_FALSE(kept_file().empty());
  EXPECT_THAT(session.reopen_advice(), HasSubstr("--resume " + (dir / "m").string() + " --reopen"));
  publish(program.record);  // the new match as it starts: saved
  session.after_tick();
  session.after_tick();
  const std::optional<SaverReport> report = session.finish(true);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(file_contents(dir / "m"), ended_text);
  EXPECT_TRUE(kept_file().empty()) << "moved back, not copied";
  EXPECT_THAT(session.exit_report(*report, true),
              ::testing::Contains(HasSubstr("--resume " + (dir / "m").string() + " --reopen")));
}

TEST_F(KeptEndedMatch, AMatchThatChangedKeepsTheEndedOneAside) {
  session.after_tick();  // the first tick: the match as it starts
  EXPECT_NE(session.reopen_advice(), "");
  program.record.home_score = 2;
  session.after_tick();
  EXPECT_EQ(session.reopen_advice(), "") << "no longer true once the new match has changed";
  program.record.home_score = 0;  // taken back: the match has still been played
  session.after_tick();
  EXPECT_EQ(session.reopen_advice(), "");
  publish(program.record);
  const std::optional<SaverReport> report = session.finish(true);
  ASSERT_TRUE(report.has_value());
  EXPECT_FALSE(kept_file().empty());
  EXPECT_EQ(file_contents(kept_file()), ended_text);
  EXPECT_EQ(saved_match(dir / "m"), match_of(read_record(program.view()), true));
}

// A command that "x" follows before another tick has looked still counts.
TEST_F(KeptEndedMatch, ACommandJustBeforeXCounts) {
  session.after_tick();
  program.record.home_score = 1;
  publish(program.record);
  ASSERT_TRUE(session.finish(true).has_value());
  EXPECT_FALSE(kept_file().empty());
  EXPECT_EQ(field_of(saved_match(dir / "m"), "home_score"), 1);
}

TEST_F(KeptEndedMatch, ASignalLeavesTheNewMatchResumableAndTheEndedOneAside) {
  publish(program.record);
  ASSERT_TRUE(session.finish(false).has_value());
  EXPECT_FALSE(kept_file().empty());
  EXPECT_EQ(saved_match(dir / "m"), match_of(read_record(program.view()), false));
}

// After "x" the report says how the next start can go on with the ended match.
TEST(ResumeSession, TheReportAfterXSaysHowToReopenTheMatch) {
  ScratchDirectory dir;
  ScreenPlatform platform;
  SnapshotChannel channel;
  FakeProgram program;
  ResumeSession session(dir / "m", fake_program, program.view(), platform, channel, now);
  session.after_start_values();
  const std::optional<SaverReport> report = session.finish(true);
  ASSERT_TRUE(report.has_value());
  EXPECT_THAT(session.exit_report(*report, true),
              ::testing::ElementsAre(HasSubstr("--resume " + (dir / "m").string() + " --reopen")));
  EXPECT_EQ(session.reopen_advice(), "") << "nothing was kept aside at this start";
}

// --reopen: the match ended with "x" comes back with its clock stopped, and its first save
// drops the mark.
TEST(ResumeSession, ReopensAMatchEndedWithX) {
  ScratchDirectory dir;
  std::ofstream(dir / "m") << encode_match_file(match_of({12, 3, 40, 1, 1, 5}, true));
  ScreenPlatform platform;
  SnapshotChannel channel;
  FakeProgram program;
  ResumeSession session(dir / "m", fake_program, program.view(), platform, channel, now, true);
  EXPECT_TRUE(session.resumes());
  session.after_start_values();
  FakeRecord expected{12, 3, 40, 0, 0, 47};
  EXPECT_EQ(read_record(program.view()), read_record({&expected, fake_fields}));
  ASSERT_TRUE(session.finish(false).has_value());
  EXPECT_EQ(saved_match(dir / "m"), match_of(read_record(program.view()), false));
}

// A signal can end the program on another thread while the main thread is still starting it.
TEST(ResumeSession, AStartAfterTheEndRestoresAndSavesNothing) {
  ScratchDirectory dir;
  const std::string text = encode_match_file(match_of({12, 3, 40, 1, 1, 5}, false));
  std::ofstream(dir / "m") << text;
  ScreenPlatform platform;
  SnapshotChannel channel;
  FakeProgram program;
  ResumeSession session(dir / "m", fake_program, program.view(), platform, channel, now);
  EXPECT_FALSE(session.finish(false).has_value());
  run_program(platform, program, &session);
  FakeRecord fresh_record;
  EXPECT_EQ(read_record(program.view()), read_record({&fresh_record, fake_fields}));
  EXPECT_EQ(read_text_file(dir / "m", match_file_size_limit).text, text);
}

TEST(ResumeSession, WarnsBeforeTheStartWhenTheFileCannotBeSaved) {
  ScratchDirectory dir;
  ScreenPlatform platform;
  SnapshotChannel channel;
  FakeProgram program;
  ResumeSession session(dir / "gone" / "m", fake_program, program.view(), platform, channel, now);
  EXPECT_THAT(session.notes(), ::testing::Contains(HasSubstr("the match will not be saved")));
}

// What the notice line shows while saves fail, and that it clears once they work again.
TEST(ResumeSession, SaysWhyTheMatchIsNotSavedUntilItIsAgain) {
  ScratchDirectory dir;
  ScreenPlatform platform;
  SnapshotChannel channel;
  FakeProgram program;
  ResumeSession session(dir / "m", fake_program, program.view(), platform, channel, now);
  run_program(platform, program, &session);  // starts the saver; "x" returns at once
  EXPECT_EQ(session.save_problem(), "");

  std::filesystem::create_directory(dir / "m.tmp");  // every save now fails
  TickSnapshot snapshot;
  snapshot.field_count = 6;
  snapshot.fields = {7, 3, 40, 0, 0, 5};
  channel.publish(snapshot);
  const auto shows = [&](const std::string& text) {
    for (int attempt = 0; attempt < 500; ++attempt) {
      if (session.save_problem().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(shows("match NOT saved: cannot remove the old m.tmp: Is a directory"))
      << session.save_problem();

  std::filesystem::remove(dir / "m.tmp");
  snapshot.fields[0] = 8;
  std::this_thread::sleep_for(MatchSaver::retry_interval);
  channel.publish(snapshot);
  bool cleared = false;
  for (int attempt = 0; attempt < 500 && !cleared; ++attempt) {
    cleared = session.save_problem().empty();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(cleared) << session.save_problem();

  const std::optional<SaverReport> report = session.finish(true);
  ASSERT_TRUE(report.has_value());
  EXPECT_THAT(session.exit_report(*report, true),
              ::testing::ElementsAre(HasSubstr("of the match file failed"),
                                     HasSubstr("the ended match is saved in")));
}

TEST(ResumeSession, RefusesToStartOnAFileItCannotRead) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir / "m");
  ScreenPlatform platform;
  SnapshotChannel channel;
  FakeProgram program;
  ResumeSession session(dir / "m", fake_program, program.view(), platform, channel, now);
  EXPECT_THAT(session.refusal(), HasSubstr("is a directory"));
  EXPECT_TRUE(session.notes().empty());
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

struct NodeCase {
  const char* what;
  bool (*make)(const std::filesystem::path& path);  // false: cannot be made here
  const char* reason;
};

// A copy of a device node, a FIFO or a socket at the match file's name is refused before it is
// opened, and nothing is made beside it: no lock file, no temporary.
TEST(ResumeSession, NothingIsMadeBesideAFileThatIsRefused) {
  const NodeCase cases[] = {
      {"a copy of /dev/zero",
       [](const std::filesystem::path& path) {
         return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
       },
       "is a character device"},
      {"a FIFO",
       [](const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; },
       "is a FIFO"},
  };
  for (const NodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    if (!c.make(dir / "match")) {
      GTEST_SKIP() << "cannot make " << c.what << " here (mknod needs root)";
    }
    FakeProgram program;
    ScreenPlatform platform;
    SnapshotChannel channel;
    const ResumeSession session(dir / "match", fake_program, program.view(), platform, channel,
                                now);
    EXPECT_THAT(session.refusal(), HasSubstr(c.reason));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"match"});
  }
}

// A name so long that "<name>.rejected-<time>" cannot be made beside it: refused at the start,
// not found out after the match when the ended match could not be kept.
TEST(ResumeSession, ANameTooLongToKeepAMatchBesideItIsRefusedAtTheStart) {
  ScratchDirectory dir;
  const std::string name(240, 'm');
  FakeProgram program;
  ScreenPlatform platform;
  SnapshotChannel channel;
  const ResumeSession session(dir / name, fake_program, program.view(), platform, channel, now);
  EXPECT_THAT(session.refusal(), HasSubstr("240 characters"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace sb
