#pragma once
// A match report as text for people and as CSV for spreadsheets, and its plot through gnuplot.

#include <cstdint>
#include <string>

#include "report/match_report.h"

namespace sb::report {

// Runs of at least min_run points are listed, and each team's longest run in any case.
std::string report_text(const MatchReport& report, int64_t min_run);

// One rectangular table with one header row, so that a spreadsheet or a CSV reader takes it
// whole: the first column names what each row is (score_by_period: a team's points and fouls
// in a period; runs; fouls: each team foul called), and each row fills the columns that
// belong to it, the others left empty.
std::string report_csv(const MatchReport& report);

// The gnuplot script that draws both teams' points over the match clock, with the data inline,
// titled with the teams, the final score and the local date the match began. Nothing from the
// log but numbers and the teams' names (without quotes or control characters) reaches it.
std::string plot_script(const MatchReport& report);

// Runs gnuplot (found on PATH, with no shell) on the script and writes the PNG it draws to
// png_file; returns the error, empty when done.
std::string draw_plot(const MatchReport& report, const std::string& png_file);

}  // namespace sb::report
