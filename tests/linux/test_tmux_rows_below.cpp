// What the rows below the console show at the sizes the operator's guide names, in tmux panes,
// for every program and every combination of the options that add rows (--undo, --record,
// --resume, --web, --log, --feed): at 80 x 42 the waiting entry dialog, the board, the board's
// mode and the whole key legend; at 80 x 51, with the session's folder for the files, every note
// of the start as well. Nothing fails in these runs (a broker of the test's own takes the feed).

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#if SB_HAS_FEED
#include "broker_fixture.h"
#endif
#include "loopback_port.h"
#include "program_runs.h"
#include "programs/catalogue.h"
#include "terminal/key_legend.h"
#include "test_names.h"

namespace sb::tmux {
namespace {

constexpr int aids_rows = 42;
constexpr int everything_rows = 51;

struct RowOption {
  const char* name;
  const char* words;  // FOLDER, WEB and BROKER are replaced
  const char* note;   // how its note below the console begins
  bool built;
};

const RowOption row_options[] = {
    {"undo", "--undo", "undo: Ctrl-Z takes back", true},
    {"record", "--record FOLDER/match.record", "record: every input of the match goes to", true},
    {"resume", "--resume FOLDER/court1.match", ": no match file", SB_HAS_RESUME == 1},
    {"web", "--web WEB", "web view: http://", SB_HAS_WEB_VIEW == 1},
    {"log", "--log FOLDER/match.log", "match log: appending to", SB_HAS_LOG == 1},
    {"feed", "--feed mqtt://127.0.0.1:BROKER/club/court1", "feed: mqtt://", SB_HAS_FEED == 1},
};
constexpr unsigned option_count = std::size(row_options);

struct RowsCase {
  const char* program;
  unsigned options;  // a bit for each of row_options
  int rows;
};

std::string name_of(const RowsCase& c) {
  std::string name = test::test_name(c.program);
  name += '_';
  name += std::to_string(c.rows);
  for (unsigned bit = 0; bit < option_count; ++bit) {
    if ((c.options & (1u << bit)) != 0) name += std::string("_") + row_options[bit].name;
  }
  return name;
}

void PrintTo(const RowsCase& c, std::ostream* out) { *out << name_of(c); }

std::vector<RowsCase> every_case() {
  std::vector<RowsCase> cases;
  // Every program of the catalogue with a console: the ones with keys to bind.
  for (const ProgramInfo& info : program_catalogue()) {
    if (info.keys.shared_plain.empty()) continue;
    for (unsigned options = 0; options < (1u << option_count); ++options) {
      cases.push_back({info.name, options, aids_rows});
    }
    cases.push_back({info.name, (1u << option_count) - 1, everything_rows});
  }
  return cases;
}

class RowsBelow : public testing::TestWithParam<RowsCase> {
 protected:
#if SB_HAS_FEED
  static void SetUpTestSuite() {
    broker_ = std::make_unique<test::Broker>();
    ASSERT_TRUE(broker_->start()) << broker_->log();
  }
  static void TearDownTestSuite() { broker_.reset(); }
  static uint16_t broker_port() { return broker_->port(); }
  static std::unique_ptr<test::Broker> broker_;
#else
  static uint16_t broker_port() { return 0; }
#endif
};

#if SB_HAS_FEED
std::unique_ptr<test::Broker> RowsBelow::broker_;
#endif

TEST_P(RowsBelow, ShowWhatTheGuideSays) {
  const RowsCase& c = GetParam();
  Session session(80, c.rows, "tmux-256color");
  std::string options = "--speaker none";
  std::vector<const RowOption*> given;
  for (unsigned bit = 0; bit < option_count; ++bit) {
    if ((c.options & (1u << bit)) == 0) continue;
    if (!row_options[bit].built) GTEST_SKIP() << row_options[bit].name << ": not in this build";
    given.push_back(&row_options[bit]);
    std::string words = row_options[bit].words;
    const auto replace = [&words](const std::string& word, const std::string& by) {
      if (const std::size_t at = words.find(word); at != std::string::npos) {
        words.replace(at, word.size(), by);
      }
    };
    replace("FOLDER", session.folder());
    replace("WEB", "127.0.0.1:" + std::to_string(free_loopback_port()));
    replace("BROKER", std::to_string(broker_port()));
    options += " " + words;
  }
  const ProgramInfo& info = *find_program(c.program);
  const bool undo = (c.options & 1u) != 0;
  ProgramRun run(session, c.program, {options, false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "Keys:"); }, screen))
      << testing::PrintToString(screen);
  session.press({"a", "i", "p"});  // the first key is only tested for "x"; the mode; a dialog
  const std::vector<std::string> legend = key_legend_entries(info.keys, undo);
  // Everything the case expects, each whole, once the terminal has drawn it.
  const auto missing = [&](const Screen& s) {
    std::vector<std::string> lacking;
    const std::string below = text_below_console(s);
    std::vector<std::string> wanted = {"Virtual board:", "no key cancels.",
                                       "the board shows the time of day"};
    wanted.insert(wanted.end(), legend.begin(), legend.end());
    if (c.rows == everything_rows) {
      wanted.emplace_back("sound: none");
      for (const RowOption* option : given) wanted.emplace_back(option->note);
    }
    for (const std::string& text : wanted) {
      if (below.find(text) == std::string::npos) lacking.push_back(text);
    }
    return lacking;
  };
  session.wait_for([&](const Screen& s) { return missing(s).empty(); }, screen);
  EXPECT_EQ(missing(screen), std::vector<std::string>{}) << testing::PrintToString(screen);
  // Ended by a signal: the dialog would need its digits and beeps first.
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.wait_exit_status(screen), 128 + SIGTERM) << testing::PrintToString(screen);
}

INSTANTIATE_TEST_SUITE_P(EveryProgramAndOption, RowsBelow, testing::ValuesIn(every_case()),
                         [](const testing::TestParamInfo<RowsCase>& param) {
                           return name_of(param.param);
                         });

}  // namespace
}  // namespace sb::tmux
