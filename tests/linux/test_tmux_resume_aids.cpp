// What a match file (--resume FILE) tells the operator, in tmux panes: the resumed match's notice
// inside the console frame while it is true, and the match ended with "x" that the next start
// keeps aside and offers back (--reopen), with its clock stopped.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "program_runs.h"
#include "resume/file_ops.h"
#include "resume/match_file.h"

namespace sb::tmux {
namespace {

using namespace std::chrono_literals;

constexpr const char* program = "countdown-console";
const std::string banner = " KVARDEL , PC V1.2";
const std::string notice = "Resumed saved match - clock stopped";
// Row 19 of the console's mask: the frame and 78 blanks.
const std::string blank_frame_row = "\u2551" + std::string(78, ' ') + "\u2551";

bool console_drawn(const Screen& screen) {
  return columns(screen, 25, 1, static_cast<int>(banner.size())) == banner;
}

std::optional<SavedMatch> saved_match(const std::string& file) {
  const ReadResult read = read_text_file(file, match_file_size_limit);
  if (!read.text.has_value()) return std::nullopt;
  return decode_match_file(*read.text).match;
}

int32_t field(const SavedMatch& match, const std::string& name) {
  for (const SavedField& saved : match.fields) {
    if (saved.name == name) return saved.value;
  }
  return -1;
}

// Waits until the file holds a whole match with these home points.
bool file_holds_points(const std::string& file, int32_t points) {
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < give_up) {
    const std::optional<SavedMatch> match = saved_match(file);
    if (match.has_value() && field(*match, "home_score") == points) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// One run of the program on the file: started, the console drawn, the first key given.
class MatchRun {
 public:
  MatchRun(Session& session, const std::string& options)
      : session_(session), run_(session, program, {"--speaker none " + options, false, ""}) {
    EXPECT_TRUE(session.wait_for(console_drawn, screen_)) << testing::PrintToString(screen_);
    session.press({"a"});  // the first key is only tested for "x"
  }
  // Ends it with "x"; the exit status.
  int end() {
    session_.press({"x"});
    return run_.wait_exit_status(screen_);
  }
  const Screen& screen() const { return screen_; }

 private:
  Session& session_;
  ProgramRun run_;
  Screen screen_;
};

// A match saved with 3 home points and ended by a signal: resumable.
std::string resumable_match(Session& session) {
  const std::string file = session.folder() + "/court1.match";
  ProgramRun first(session, program, {"--speaker none --resume " + file, false, ""});
  Screen screen;
  EXPECT_TRUE(session.wait_for(console_drawn, screen)) << testing::PrintToString(screen);
  session.press({"a", "F1", "F2"});
  EXPECT_TRUE(file_holds_points(file, 3));
  kill(first.pid(), SIGTERM);
  EXPECT_EQ(first.wait_exit_status(screen), 128 + SIGTERM);
  return file;
}

// The notice says the clock is stopped: it stays while that is true and goes once the clock
// runs, leaving the row as the console's mask has it; the console is otherwise as it was.
TEST(ResumedNotice, StaysWhileTheClockIsStoppedAndGoesOnceItRuns) {
  Session session(80, 25, "tmux-256color");
  const std::string file = resumable_match(session);
  MatchRun run(session, "--resume " + file);
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, notice); }, screen))
      << testing::PrintToString(screen);
  session.press({"F1"});  // a command that leaves the clock stopped
  ASSERT_TRUE(
      session.wait_for([](const Screen& s) { return columns(s, 12, 19, 3) == "  4"; }, screen))
      << testing::PrintToString(screen);
  EXPECT_TRUE(contains(screen, notice)) << "the clock is still stopped";

  session.press({"Space"});
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) { return columns(s, 19, 1, 80) == blank_frame_row; }, screen))
      << "the clock runs: " << testing::PrintToString(screen);
  EXPECT_EQ(columns(screen, 5, 19, 3), "\u2588\u2588\u2588") << "the Start box shows it runs";
  EXPECT_EQ(columns(screen, 12, 19, 3), "  4");
  session.press({"Space"});
  std::this_thread::sleep_for(300ms);
  screen = session.capture();
  EXPECT_EQ(columns(screen, 19, 1, 80), blank_frame_row) << "stopped again: it stays gone";
  EXPECT_EQ(run.end(), 0);
}

std::vector<std::string> set_aside_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".ended-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// A stray "x": the report after it says how to go on with the match; the next start keeps it
// aside and offers it back while nothing has happened in the new match (in the title at 80 x 25,
// below the console where there are rows); "x" at once puts it back, and --reopen resumes it
// with its clock stopped.
TEST(ReopenMatch, AMatchEndedWithXIsOfferedBackAndReopenedWithItsClockStopped) {
  Session session(80, 25, "tmux-256color");
  const std::string file = session.folder() + "/court1.match";
  const std::string reopen = "--resume " + file + " --reopen";
  {
    MatchRun stray(session, "--resume " + file);
    session.press({"F1", "F1", "F2"});
    ASSERT_TRUE(file_holds_points(file, 4));
    EXPECT_EQ(stray.end(), 0);
    const Screen after = session.capture_joined();
    EXPECT_TRUE(contains(after, reopen + " goes on with it instead"))
        << testing::PrintToString(after);
  }
  {
    MatchRun next(session, "--resume " + file);
    std::string title;
    for (int tries = 0; tries < 50 && title.find(reopen) == std::string::npos; ++tries) {
      std::this_thread::sleep_for(100ms);
      title = session.pane_title();
    }
    EXPECT_NE(title.find("the last match was ended with \"x\""), std::string::npos) << title;
    EXPECT_NE(title.find(reopen), std::string::npos) << title;
    EXPECT_EQ(next.end(), 0);
    const Screen after = session.capture_joined();
    EXPECT_TRUE(contains(after, "is back in " + file)) << testing::PrintToString(after);
    EXPECT_TRUE(set_aside_in(session.folder()).empty()) << "put back, not left aside";
  }
  {
    MatchRun reopened(session, reopen);
    Screen screen;
    EXPECT_TRUE(session.wait_for(
        [](const Screen& s) { return columns(s, 12, 19, 3) == "  4" && contains(s, notice); },
        screen))
        << testing::PrintToString(screen);
    EXPECT_EQ(columns(screen, 5, 58, 3), "\u2588\u2588\u2588") << "the clock stopped";
    session.press({"F1"});
    ASSERT_TRUE(file_holds_points(file, 5));
    EXPECT_FALSE(saved_match(file)->ended) << "going on: no longer ended";
    EXPECT_EQ(reopened.end(), 0);
  }
}

// The offer below the console, where there are rows; gone once something happens in the new
// match, and then the ended match stays aside.
TEST(ReopenMatch, TheOfferGoesOnceTheNewMatchChanges) {
  Session session(80, 50, "tmux-256color");
  const std::string file = session.folder() + "/court1.match";
  {
    MatchRun stray(session, "--resume " + file);
    session.press({"F1"});
    ASSERT_TRUE(file_holds_points(file, 1));
    EXPECT_EQ(stray.end(), 0);
  }
  MatchRun next(session, "--resume " + file);
  Screen screen;
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) { return contains(s, "the last match was ended with \"x\""); }, screen))
      << testing::PrintToString(screen);
  session.press({"F5"});
  EXPECT_TRUE(session.wait_for(
      [](const Screen& s) { return !contains(s, "the last match was ended with \"x\""); }, screen))
      << testing::PrintToString(screen);
  EXPECT_EQ(next.end(), 0);
  EXPECT_EQ(set_aside_in(session.folder()).size(), 1u);
  EXPECT_EQ(field(*saved_match(file), "guest_score"), 1);
}

}  // namespace
}  // namespace sb::tmux
