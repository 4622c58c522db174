// What the program writes on the plain terminal, before the console and after it is gone, in a
// tmux pane of 80 columns: a line longer than the terminal is broken at a blank, with the rest
// indented, never wrapped by the terminal in the middle of a word.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runs.h"

namespace sb::tmux {
namespace {

constexpr int width = 80;

// The text that starts on the row holding `start` and goes on over the rows indented by two
// blanks after it, put back together with single blanks; empty when no row holds it. A line the
// terminal wrapped in the middle of a word goes on in a row without the indent, and is cut there.
std::string text_from(const Screen& screen, const std::string& start) {
  std::size_t first = 0;
  while (first < screen.size() && screen[first].find(start) == std::string::npos) ++first;
  if (first == screen.size()) return {};
  std::string text = screen[first].substr(screen[first].find(start));
  for (std::size_t row = first + 1; row < screen.size() && screen[row].rfind("  ", 0) == 0 &&
                                    screen[row].find_first_not_of(' ') != std::string::npos;
       ++row) {
    text.append(" ").append(screen[row], screen[row].find_first_not_of(' '));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string long_folder(const Session& session) {
  const std::string folder = session.folder() + "/the-matches-of-the-club/court-number-one";
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(ExitLines, TheReportAfterTheEndIsBrokenAtBlanks) {
  Session session(width, 25, "tmux-256color");
  const std::string file = long_folder(session) + "/saturday.match";
  ProgramRun run(session, "countdown-console", {"--speaker none --resume " + file, false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) { return columns(s, 25, 1, 18) == " KVARDEL , PC V1.2"; }, screen))
      << testing::PrintToString(screen);
  session.press({"a", "F1", "x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
  const std::string report = "countdown-console: the ended match is saved in " + file;
  EXPECT_EQ(text_from(screen, "countdown-console: the ended").rfind(report, 0), 0u)
      << testing::PrintToString(screen);
}

TEST(ExitLines, ARefusedStartIsBrokenAtBlanks) {
  Session session(width, 25, "tmux-256color");
  const std::string file = long_folder(session) + "/a-folder.match";
  std::filesystem::create_directory(file);
  ProgramRun run(session, "countdown-console", {"--speaker none --resume " + file, false, ""});
  Screen screen;
  EXPECT_EQ(run.wait_exit_status(screen), 2) << testing::PrintToString(screen);
  EXPECT_EQ(text_from(screen, "countdown-console: match file:"),
            "countdown-console: match file: " + file +
                " is a directory, not a regular file. It is left as it is; give the program a "
                "match file it can read, or another --resume file")
      << testing::PrintToString(screen);
}

}  // namespace
}  // namespace sb::tmux
