#pragma once
// A match report made from a match log: the score by period, the runs, the fouls, and the
// points of both teams over the match clock for the plot.
//
// A log holds one line per event (feed/event_line.h), the runs of one program or more appended
// one after the other. A match ends with an "end" event of "x" (an end by signal is no match
// end: the program resumes the match at its next start), or where a new first period begins.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace sb::report {

struct LoggedEvent {
  uint64_t seq = 0;
  std::string kind;
  std::string team;  // "home", "guest" or ""
  int64_t change = 0;
  int64_t fouls = 0;
  std::string how;     // of an "end"
  std::string undone;  // of an "undo": what it took back ("period", "points", ...)
  std::string program;
  std::string wall;
  int64_t period = 0;
  std::string clock;
  int64_t played = 0;  // seconds played in the period
  int64_t home = 0;
  int64_t guest = 0;
};

struct LogReading {
  std::vector<std::vector<LoggedEvent>> matches;
  std::vector<std::string> skipped;  // "line 12: ..." for lines that are no event
};

LogReading read_match_log(std::istream& log);

struct PeriodScore {
  int64_t period = 0;
  int64_t home_points = 0;  // scored in the period
  int64_t guest_points = 0;
  int64_t home_fouls = 0;
  int64_t guest_fouls = 0;
  int64_t played = 0;  // seconds, the longest seen in the period
};

struct Run {
  std::string team;
  int64_t points = 0;
  int64_t from_period = 0;
  std::string from_clock;
  int64_t to_period = 0;
  std::string to_clock;
  int64_t home_before = 0, guest_before = 0;
  int64_t home_after = 0, guest_after = 0;
};

struct FoulCall {
  int64_t period = 0;
  std::string clock;
  std::string team;
  int64_t fouls = 0;  // the team's count after it
};

struct ScorePoint {
  double match_minutes = 0;  // played, over the periods so far
  int64_t home = 0;
  int64_t guest = 0;
};

struct MatchReport {
  std::string program;
  std::string started;  // wall time of the first event
  std::string ended;    // of the last
  std::string end_how;  // "quit", "signal" or "" (the log stops without an end)
  int64_t start_home = 0, start_guest = 0;
  int64_t final_home = 0, final_guest = 0;  // the start's and every points event's change
  std::vector<PeriodScore> periods;
  std::vector<Run> runs;  // every run, in match order
  std::vector<FoulCall> fouls;
  std::vector<ScorePoint> timeline;
  std::vector<double> period_starts;  // match minutes where each period after the first began
  uint64_t events = 0;
  uint64_t missing = 0;  // sequence numbers absent between the first and the last of each run
  uint64_t clock_stops = 0;
  uint64_t horns = 0;
  uint64_t time_entries = 0;
};

MatchReport make_report(const std::vector<LoggedEvent>& match);

}  // namespace sb::report
