// The match report from a small log: the score by period, the runs, the fouls, the matches of one
// log told apart, and lines that are no event skipped with their numbers.

#include <gtest/gtest.h>

#include <sstream>

#include "report/match_report.h"
#include "report/report_output.h"

namespace sb::report {
namespace {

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
  std::istringstream log(two_matches);
  const LogReading reading = read_match_log(log);
  ASSERT_EQ(reading.matches.size(), 2u);
  ASSERT_EQ(reading.skipped.size(), 1u);
  EXPECT_EQ(reading.skipped[0], "line 7: not a line of JSON, skipped");

  const MatchReport report = make_report(reading.matches[0]);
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

  const MatchReport second = make_report(reading.matches[1]);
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
  EXPECT_NE(csv.find("score_by_period,1,2,1,1,0\nscore_by_period,2,0,4,0,1\n"), std::string::npos)
      << csv;
  EXPECT_NE(csv.find("runs,guest,5,1,00:00,2,00:00,3-0,2-5\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("fouls,2,02:00,guest,1\n"), std::string::npos) << csv;
}

// A period change taken back by an undo: the same match, one first half with all its points.
TEST(MatchReport, APeriodChangeTakenBackIsNoPeriod) {
  std::istringstream log(
      line(1, "start", ",\"program\":\"countup-console\"", 1, "00:00", 0, 0, 0) +
      points(2, "home", 2, 1, 60, 2, 0) + line(3, "period", ",\"from\":1", 2, "00:00", 0, 2, 0) +
      points(4, "guest", 1, 2, 5, 2, 1) +
      line(5, "undo", ",\"undone\":\"period\",\"from\":2", 2, "00:05", 5, 2, 1) +
      line(6, "period", ",\"from\":2", 1, "01:05", 65, 2, 1) + points(7, "home", 1, 1, 90, 3, 1) +
      line(8, "end", ",\"how\":\"quit\"", 1, "01:30", 90, 3, 1));
  const LogReading reading = read_match_log(log);
  ASSERT_EQ(reading.matches.size(), 1u) << "the first half again is not a new match";
  const MatchReport report = make_report(reading.matches[0]);
  ASSERT_EQ(report.periods.size(), 1u);
  EXPECT_EQ(report.periods[0].period, 1);
  EXPECT_EQ(report.periods[0].home_points, 3);
  EXPECT_EQ(report.periods[0].guest_points, 1);
  EXPECT_EQ(report.periods[0].played, 90);
  EXPECT_TRUE(report.period_starts.empty());
}

TEST(MatchReport, PlotScriptTakesNoTextFromTheLogButPlainLetters) {
  std::istringstream log(
      line(1, "start", ",\"program\":\"x'\\nsystem 'rm -rf ~\"", 1, "00:00", 0, 0, 0));
  const MatchReport report = make_report(read_match_log(log).matches.at(0));
  const std::string script = plot_script(report);
  EXPECT_EQ(script.find("'rm"), std::string::npos) << script;
  EXPECT_EQ(script.find("\nsystem"), std::string::npos) << script;
}

}  // namespace
}  // namespace sb::report
