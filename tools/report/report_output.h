#pragma once
// A match report as text for people and as CSV for spreadsheets, and its plot through gnuplot.

#include <cstdint>
#include <string>

#include "report/match_report.h"

namespace sb::report {

// Runs of at least min_run points are listed, and each team's longest run in any case.
std::string report_text(const MatchReport& report, int64_t min_run);

// Three tables one after the other, a blank line between them, each with its header row whose
// first column names the table: score_by_period, runs, fouls.
std::string report_csv(const MatchReport& report);

// The gnuplot script that draws both teams' points over the match clock, with the data inline.
// Nothing from the log but numbers and a title of plain letters reaches it.
std::string plot_script(const MatchReport& report);

// Runs gnuplot (found on PATH, with no shell) on the script and writes the PNG it draws to
// png_file; returns the error, empty when done.
std::string draw_plot(const MatchReport& report, const std::string& png_file);

}  // namespace sb::report
