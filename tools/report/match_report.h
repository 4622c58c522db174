#pragma once
// A match report made from a match log: the score by period, the runs, the fouls, and the
// points of both teams over the match clock for the plot.
//
// A log holds one line per event (log/event_line.h), the runs of one program or more appended
// one after the other. A match ends with an "end" event of "x" (an end by signal is no match
// end: the program resumes the match at its next start), or where a new first period begins.
//
// Every event carries the score after it, so the report ends on the score the last event
// carries, not on a sum of the changes it could read: a line that cannot be read (cut by a full
// disk, say) loses no point, and a program that resumed its match from an older match file (it
// was killed before the file was saved) goes on from the score it resumed at, as the board did.
// Where the scores the events carry do not follow one from the other, the report says so.
//
// The log is outside input: a line is read only as far as it has the shape the program writes
// (its text fields of the characters the program writes, its numbers within the ranges a match
// has), so that nothing of it reaches the terminal, the CSV or the plot but plain text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/option_file.h"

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
  std::string home_name;  // of a "start", where the program was given the teams' names
  std::string guest_name;
  std::string wall;
  int64_t period = 0;
  std::string clock;
  int64_t played = 0;  // seconds played in the period
  int64_t home = 0;
  int64_t guest = 0;
  std::size_t line = 0;  // in the log
  // The last line between the event before this one and this one that could not be read; 0:
  // none.
  std::size_t unreadable_before = 0;
};

// The lines of a log longer than this are no event (the longest the program writes is under
// 400 bytes): they are cut, and not read.
inline constexpr std::size_t longest_log_line = 4096;
// No match log comes near it: a log of a whole season of matches is a few megabytes.
inline constexpr std::size_t largest_log = std::size_t{1} << 30;
// Lines that cannot be read are listed up to this many; the rest are counted.
inline constexpr std::size_t most_listed_unreadable = 20;
// A match of more events than this is no real match (one has a few hundred): the rest are read
// for the score they carry, but not kept for the tables.
inline constexpr std::size_t most_kept_events = 200'000;

struct LogMatch {
  std::vector<LoggedEvent> events;
  bool events_left_out = false;      // more than most_kept_events: the last one is kept
  std::size_t unreadable_after = 0;  // a line after its last event that could not be read
};

struct LogReading {
  LogMatch match;        // the match asked for: the last, or the one numbered
  uint64_t matches = 0;  // in the whole log
  uint64_t unreadable = 0;
  std::vector<std::string> unreadable_lines;  // the first most_listed_unreadable, "line 12: ..."
  bool last_line_cut = false;                 // the log ends inside a line
  std::string error;                          // the read failed, or the log is too large
};

// wanted: the number of the match to keep, from 1; 0 for the last.
LogReading read_match_log(LineReader& lines, uint64_t wanted = 0);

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
  std::string home_name = "Home";
  std::string guest_name = "Guest";
  std::string started;  // wall time of the first event
  std::string ended;    // of the last
  std::string end_how;  // "quit", "signal" or "" (the log stops without an end)
  int64_t start_home = 0, start_guest = 0;
  int64_t final_home = 0, final_guest = 0;  // as the last event carries it
  std::vector<PeriodScore> periods;
  std::vector<Run> runs;  // every run, in match order
  std::vector<FoulCall> fouls;
  std::vector<ScorePoint> timeline;
  std::vector<double> period_starts;  // match minutes where each period after the first began
  // Where the log disagrees with itself or stops early, one sentence each, in log order.
  std::vector<std::string> disagreements;
  uint64_t events = 0;
  uint64_t missing = 0;  // sequence numbers absent between the first and the last of each run
  uint64_t clock_stops = 0;
  uint64_t horns = 0;
  uint64_t time_entries = 0;
};

MatchReport make_report(const LogMatch& match);

// Whether a team's name can stand in the report, the CSV and the plot's title as it is: at most
// 64 bytes of printable text without commas, quotes or control characters.
bool usable_team_name(const std::string& name);

}  // namespace sb::report
