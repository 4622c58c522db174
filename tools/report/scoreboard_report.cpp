// scoreboard-report: a match log (--log FILE) turned into a match report.
//
//   scoreboard-report [--csv] [--plot FILE.png] [--match N] [--min-run POINTS] LOG

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "report/match_report.h"
#include "report/report_output.h"

namespace {

constexpr const char* usage =
    "Usage: scoreboard-report [--csv] [--plot FILE.png] [--match N] [--min-run POINTS] LOG\n"
    "       scoreboard-report --help | --version\n"
    "Turns a match log written with --log into a match report: the score by period, the runs,\n"
    "the fouls; as text, or as CSV with --csv. --plot draws both teams' points over the match\n"
    "clock as a PNG (needs gnuplot). A log with several matches reports the last, or match N\n"
    "(from 1). Runs of --min-run points (default 5) or more are listed, and each team's longest.\n";

bool parse_count(std::string_view text, int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && last == end && value > 0;
}

int refuse(const std::string& message) {
  std::fprintf(stderr, "scoreboard-report: %s\n%s", message.c_str(), usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool csv = false;
  std::string plot;
  std::string log_file;
  int64_t match_number = 0;
  int64_t min_run = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--help") {
      std::fputs(usage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("scoreboard-report %s\n", SB_VERSION);
      return 0;
    } else if (arg == "--csv") {
      csv = true;
    } else if (arg == "--plot" && has_value) {
      plot = argv[++i];
    } else if (arg == "--match" && has_value) {
      if (!parse_count(argv[++i], match_number)) return refuse("--match needs a number from 1");
    } else if (arg == "--min-run" && has_value) {
      if (!parse_count(argv[++i], min_run)) return refuse("--min-run needs a number from 1");
    } else if (!arg.starts_with("--") && log_file.empty()) {
      log_file = arg;
    } else {
      return refuse("unknown option or missing value: " + std::string(arg));
    }
  }
  if (log_file.empty()) return refuse("needs a match log");
  std::ifstream log(log_file);
  if (!log) return refuse("cannot read " + log_file);
  const sb::report::LogReading reading = sb::report::read_match_log(log);
  for (const std::string& skipped : reading.skipped) {
    std::fprintf(stderr, "scoreboard-report: %s: %s\n", log_file.c_str(), skipped.c_str());
  }
  if (reading.matches.empty()) {
    std::fprintf(stderr, "scoreboard-report: %s holds no match events\n", log_file.c_str());
    return 1;
  }
  const auto count = static_cast<int64_t>(reading.matches.size());
  if (match_number > count) {
    return refuse(log_file + " holds " + std::to_string(count) + " matches, not " +
                  std::to_string(match_number));
  }
  const std::size_t index = static_cast<std::size_t>(match_number == 0 ? count : match_number) - 1;
  const sb::report::MatchReport report = sb::report::make_report(reading.matches[index]);
  if (!csv && count > 1) {
    std::printf("Match %zu of %lld in %s\n", index + 1, static_cast<long long>(count),
                log_file.c_str());
  }
  const std::string text =
      csv ? sb::report::report_csv(report) : sb::report::report_text(report, min_run);
  std::fputs(text.c_str(), stdout);
  if (!plot.empty()) {
    if (const std::string error = sb::report::draw_plot(report, plot); !error.empty()) {
      std::fprintf(stderr, "scoreboard-report: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
