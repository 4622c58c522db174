// The match report from a small log: the score by period, the runs, the fouls, the matches of one
// log told apart, and lines that are no event skipped with their numbers.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "report/match_report.h"
#include "report/report_output.h"

namespace sb::report {
namespace {

// The log read as the tool reads a file: through a descriptor, line by line.
LogReading read_text(const std::string& text, uint64_t wanted = 0) {
  const int fd = memfd_create("match-log", MFD_CLOEXEC);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  lseek(fd, 0, SEEK_SET);
  LineReader lines(fd, longest_log_line, largest_log);
  LogReading reading = read_match_log(lines, wanted);
  close(fd);
  return reading;
}

std::string line(int seq, const std::string& kind, const std::string& extra, int period,
                 const std::string& clock, int played, int home, int guest) {
  return "{\"seq\":" + std::to_string(seq) + ",\"kind\":\"" + kind + "\"" + extra +
         ",\"tick\":1,\"wall\":\"2026-12-20T12:00:00.000Z\",\"period\":" + std::to_string(period) +
         ",\"clock\":\"" + clock + "\",\"played\":" + std::to_string(played) +
         ",\"home\":" + std::to_string(home) + ",\"guest\":" + std::to_string(guest) + "}\n";
}

std::string points(int seq, const char* team, int change, int period, int played, int home,
                   int guest) {
  return line(seq, "points",
              std::string(",\"team\":\"") + team + "\",\"change\":" + std::to_string(change),
              period, "00:00", played, home, guest);
}

// Half 1: home 1, then 2 (a run of 3), guest 1, home takes one back; half 2: guest 4 (two
// scores merged into one change; the guest's run is 5), a foul each. Then an "x", and a second
// match in the same log.
const std::string two_matches =
    line(1, "start", ",\"program\":\"countup-console\"", 1, "00:00", 0, 0, 0) +
    points(2, "home", 1, 1, 60, 1, 0) + points(3, "home", 2, 1, 120, 3, 0) +
    points(4, "guest", 1, 1, 200, 3, 1) + points(5, "home", -1, 1, 250, 2, 1) +
    line(6, "foul", ",\"team\":\"home\",\"change\":1,\"fouls\":1", 1, "05:00", 300, 2, 1) +
    "not json at all\n" + line(7, "period", ",\"from\":1", 2, "00:00", 0, 2, 1) +
    points(8, "guest", 4, 2, 90, 2, 5) +
    line(9, "foul", ",\"team\":\"guest\",\"change\":1,\"fouls\":1", 2, "02:00", 120, 2, 5) +
    line(10, "end", ",\"how\":\"quit\"", 2, "20:00", 1200, 2, 5) +
    line(1, "start", ",\"program\":\"countup-console\"", 1, "00:00", 0, 0, 0) +
    points(3, "home", 1, 1, 10, 1, 0);

TEST(MatchReport, ScoreByPeriodRunsAndFouls) {
  const LogReading reading = read_text(two_matches, 1);
  ASSERT_EQ(reading.matches, 2u);
  ASSERT_EQ(reading.unreadable_lines.size(), 1u);
  EXPECT_EQ(reading.unreadable_lines[0], "line 7: not a line of JSON, not read");

  const MatchReport report = make_report(reading.match);
  EXPECT_EQ(report.program, "countup-console");
  EXPECT_EQ(report.end_how, "quit");
  EXPECT_EQ(report.final_home, 2);
  EXPECT_EQ(report.final_guest, 5);
  ASSERT_EQ(report.periods.size(), 2u);
  EXPECT_EQ(report.periods[0].home_points, 2);
  EXPECT_EQ(report.periods[0].guest_points, 1);
  EXPECT_EQ(report.periods[0].home_fouls, 1);
  EXPECT_EQ(report.periods[1].guest_points, 4);
  EXPECT_EQ(report.periods[1].guest_fouls, 1);
  ASSERT_EQ(report.runs.size(), 2u);
  EXPECT_EQ(report.runs[0].team, "home");
  EXPECT_EQ(report.runs[0].points, 3);
  EXPECT_EQ(report.runs[1].team, "guest");
  EXPECT_EQ(report.runs[1].points, 5);  // the guest's run goes on over the home correction
  EXPECT_EQ(report.missing, 0u);
  ASSERT_EQ(report.period_starts.size(), 1u);
  EXPECT_DOUBLE_EQ(report.period_starts[0], 5.0);  // the first half played 5 minutes

  const MatchReport second = make_report(read_text(two_matches).match);
  EXPECT_EQ(second.missing, 1u);  // sequence number 2 is not in the log
  EXPECT_EQ(second.end_how, "");
  // A team's longest run of one point is one point, in the same columns as more.
  const std::string second_text = report_text(second, 5);
  EXPECT_NE(second_text.find("Home    1 point    period 1"), std::string::npos) << second_text;
  EXPECT_EQ(second_text.find("1 points"), std::string::npos) << second_text;

  const std::string text = report_text(report, 5);
  EXPECT_NE(text.find("Final score: Home 2-5 Guest"), std::string::npos) << text;
  EXPECT_NE(text.find("Guest   5 points"), std::string::npos) << text;
  EXPECT_NE(text.find("Home    3 points"), std::string::npos) << text;  // the team's longest
  const std::string csv = report_csv(report);
  // One table with one header: every row has as many columns as the header.
  EXPECT_EQ(csv,
            "table,period,team,points,team_fouls,from_period,from_clock,to_period,to_clock,"
            "score_before,score_after\n"
            "score_by_period,1,home,2,1,,,,,,\n"
            "score_by_period,1,guest,1,0,,,,,,\n"
            "score_by_period,2,home,0,0,,,,,,\n"
            "score_by_period,2,guest,4,1,,,,,,\n"
            "runs,,home,3,,1,00:00,1,00:00,0-0,3-0\n"
            "runs,,guest,5,,1,00:00,2,00:00,3-0,2-5\n"
            "fouls,1,home,,1,,05:00,,,,\n"
            "fouls,2,guest,,1,,02:00,,,,\n");
}

// A period change taken back by an undo: the same match, one first half with all its points.
TEST(MatchReport, APeriodChangeTakenBackIsNoPeriod) {
  const LogReading reading = read_text(
      line(1, "start", ",\"program\":\"countup-console\"", 1, "00:00", 0, 0, 0) +
      points(2, "home", 2, 1, 60, 2, 0) + line(3, "period", ",\"from\":1", 2, "00:00", 0, 2, 0) +
      points(4, "guest", 1, 2, 5, 2, 1) +
      line(5, "undo", ",\"undone\":\"period\",\"from\":2", 2, "00:05", 5, 2, 1) +
      line(6, "period", ",\"from\":2", 1, "01:05", 65, 2, 1) + points(7, "home", 1, 1, 90, 3, 1) +
      line(8, "end", ",\"how\":\"quit\"", 1, "01:30", 90, 3, 1));
  ASSERT_EQ(reading.matches, 1u) << "the first half again is not a new match";
  const MatchReport report = make_report(reading.match);
  ASSERT_EQ(report.periods.size(), 1u);
  EXPECT_EQ(report.periods[0].period, 1);
  EXPECT_EQ(report.periods[0].home_points, 3);
  EXPECT_EQ(report.periods[0].guest_points, 1);
  EXPECT_EQ(report.periods[0].played, 90);
  EXPECT_TRUE(report.period_starts.empty());
}

TEST(MatchReport, PlotScriptTakesNoTextFromTheLogButPlainLetters) {
  const LogReading reading =
      read_text(line(1, "start", ",\"program\":\"x'\\nsystem 'rm -rf ~\"", 1, "00:00", 0, 0, 0));
  const MatchReport report = make_report(reading.match);
  const std::string script = plot_script(report);
  EXPECT_EQ(script.find("'rm"), std::string::npos) << script;
  EXPECT_EQ(script.find("\nsystem"), std::string::npos) << script;
}

// A disk that filled in the middle of event 4's line and later cleared: the writer of the time
// appended the retry behind the cut line, so that line 5 is no event. The report ends on the
// score the events carry, 21-14, not on the sum of the changes it could read, and says where.
TEST(MatchReport, EndsOnTheScoreTheEventsCarryWhereALineCouldNotBeRead) {
  const std::string cut = points(4, "guest", 1, 1, 300, 21, 14);
  const LogReading reading = read_text(
      line(1, "start", ",\"program\":\"countup-console\"", 1, "00:00", 0, 20, 12) +
      points(2, "home", 1, 1, 100, 21, 12) + points(3, "guest", 1, 1, 200, 21, 13) +
      cut.substr(0, 40) + cut + line(5, "end", ",\"how\":\"quit\"", 1, "10:00", 600, 21, 14));
  ASSERT_EQ(reading.matches, 1u);
  const MatchReport report = make_report(reading.match);
  EXPECT_EQ(report.final_home, 21);
  EXPECT_EQ(report.final_guest, 14);
  const std::string text = report_text(report, 5);
  EXPECT_NE(text.find("Final score: Home 21-14 Guest"), std::string::npos) << text;
  EXPECT_NE(text.find("line 5"), std::string::npos) << text;
}

// A kill -9 after the log had synced event 3 but before the match file saved it: the program
// resumed at 40-23, the board showed 40-23 to the end. The report ends there too, and says that
// the log's last score before the resumed start was 41-23.
TEST(MatchReport, EndsOnTheResumedScoreAndSaysWhereTheLogAndTheMatchFileDisagree) {
  const LogReading reading =
      read_text(line(1, "start", ",\"program\":\"countup-console\"", 1, "00:00", 0, 39, 23) +
                points(2, "home", 1, 1, 100, 40, 23) + points(3, "home", 1, 1, 110, 41, 23) +
                line(1, "start", ",\"program\":\"countup-console\"", 1, "01:50", 110, 40, 23) +
                line(2, "end", ",\"how\":\"quit\"", 1, "02:00", 120, 40, 23));
  ASSERT_EQ(reading.matches, 1u);
  const MatchReport report = make_report(reading.match);
  EXPECT_EQ(report.final_home, 40);
  EXPECT_EQ(report.final_guest, 23);
  const std::string text = report_text(report, 5);
  EXPECT_NE(text.find("Final score: Home 40-23 Guest"), std::string::npos) << text;
  EXPECT_NE(text.find("41-23"), std::string::npos) << text;
}

struct HostileLine {
  const char* what;
  std::string line;
};

// Lines of a shape the program never writes: numbers past any match (near 2^63, where a sum
// would overflow), text that would act on a terminal or break a CSV row. None is read; the
// events around them are.
TEST(MatchReport, ReadsNoLineOfAShapeTheProgramNeverWrites) {
  const HostileLine cases[] = {
      {"seq near 2^63", "{\"seq\":9223372036854775807,\"kind\":\"foul\",\"home\":1}"},
      {"seq past 2^63", "{\"seq\":18446744073709551615,\"kind\":\"foul\"}"},
      {"a change near 2^63",
       "{\"seq\":3,\"kind\":\"points\",\"team\":\"home\",\"change\":9223372036854775000}"},
      {"an escape in the clock", "{\"seq\":3,\"kind\":\"foul\",\"clock\":\"\\u001b[2J\"}"},
      {"a comma and a newline in the team",
       "{\"seq\":3,\"kind\":\"foul\",\"team\":\"home,\\nguest\"}"},
      {"a quote in the program", "{\"seq\":1,\"kind\":\"start\",\"program\":\"a\\\"b\"}"},
      {"a team that is no team", "{\"seq\":3,\"kind\":\"foul\",\"team\":\"away\"}"},
  };
  for (const HostileLine& c : cases) {
    SCOPED_TRACE(c.what);
    const LogReading reading =
        read_text(line(1, "start", ",\"program\":\"countup-console\"", 1, "00:00", 0, 0, 0) +
                  points(2, "home", 2, 1, 10, 2, 0) + c.line + "\n" +
                  line(4, "end", ",\"how\":\"quit\"", 1, "00:20", 20, 2, 0));
    EXPECT_EQ(reading.unreadable, 1u);
    ASSERT_EQ(reading.match.events.size(), 3u);
    const MatchReport report = make_report(reading.match);
    EXPECT_EQ(report.final_home, 2);
    for (const std::string& text : {report_text(report, 5), report_csv(report)}) {
      EXPECT_EQ(text.find('\x1b'), std::string::npos);
      EXPECT_EQ(text.find("home,\nguest"), std::string::npos);
    }
  }
}

// A log without a line end (a device's endless bytes, junk) costs one line of memory: the line
// is cut at the longest an event can be, and told once.
TEST(MatchReport, ALineWithoutEndIsCutNotHeldWhole) {
  const LogReading reading = read_text(std::string(3 << 20, 'x'));
  EXPECT_EQ(reading.matches, 0u);
  EXPECT_EQ(reading.unreadable, 1u);
  ASSERT_EQ(reading.unreadable_lines.size(), 1u);
  EXPECT_NE(reading.unreadable_lines[0].find("longer than any event"), std::string::npos);
}

// The plot's title: the teams, the score and the local date the match began, not the program's
// name and a raw UTC stamp.
TEST(MatchReport, ThePlotIsTitledWithTheTeamsTheScoreAndTheLocalDate) {
  setenv("TZ", "Pacific/Auckland", 1);  // 12:00 UTC on 20 December is the 21st there
  tzset();
  const LogReading reading = read_text(
      line(1, "start",
           ",\"program\":\"countup-console\",\"home_name\":\"Eagles\",\"guest_name\":\"Hawks\"", 1,
           "00:00", 0, 0, 0) +
      points(2, "home", 2, 1, 10, 2, 0));
  const std::string script = plot_script(make_report(reading.match));
  EXPECT_NE(script.find("set title 'Eagles 2-0 Hawks, 2026-12-21' noenhanced"), std::string::npos)
      << script;
  EXPECT_EQ(script.find("countup-console"), std::string::npos) << script;
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace sb::report
