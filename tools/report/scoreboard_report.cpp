// scoreboard-report: a match log (--log FILE) turned into a match report.
//
//   scoreboard-report [--csv] [--plot FILE.png] [--match N] [--min-run POINTS]
//                     [--home NAME] [--guest NAME] LOG

#include <fcntl.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "report/match_report.h"
#include "report/report_output.h"

namespace {

constexpr const char* usage =
    "Usage: scoreboard-report [--csv] [--plot FILE.png] [--match N] [--min-run POINTS]\n"
    "                         [--home NAME] [--guest NAME] LOG\n"
    "       scoreboard-report --help | --version\n"
    "Turns a match log written with --log into a match report: the score by period, the runs,\n"
    "the fouls, and where the log disagrees with itself or stops early; as text, or as CSV with\n"
    "--csv (one table: its first column names the table each row belongs to). --plot draws both\n"
    "teams' points over the match clock as a PNG (needs gnuplot). A log with several matches\n"
    "reports the last, or match N (from 1). Runs of --min-run points (default 5) or more are\n"
    "listed, and each team's longest. --home and --guest name the teams where the log does not.\n";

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
  std::string home_name;
  std::string guest_name;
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
    } else if ((arg == "--home" || arg == "--guest") && has_value) {
      const std::string name = argv[++i];
      if (!sb::report::usable_team_name(name)) {
        return refuse(std::string(arg) + " needs a name of at most 64 characters, without " +
                      "commas, quotes or control characters");
      }
      (arg == "--home" ? home_name : guest_name) = name;
    } else if (!arg.starts_with("--") && log_file.empty()) {
      log_file = arg;
    } else {
      return refuse("unknown option or missing value: " + std::string(arg));
    }
  }
  if (log_file.empty()) return refuse("needs a match log");
  // Only a regular file is read, and at most a bounded amount of it: a FIFO would wait for a
  // writer for ever, a device would never end.
  const sb::OpenedOptionFile opened =
      sb::open_option_file(log_file, {O_RDONLY, sb::IfMissing::refuse});
  if (!opened.ok()) return refuse("cannot read the log: " + opened.error);
  sb::LineReader lines(opened.file.fd(), sb::report::longest_log_line, sb::report::largest_log);
  const sb::report::LogReading reading =
      sb::report::read_match_log(lines, static_cast<uint64_t>(match_number));
  for (const std::string& unreadable : reading.unreadable_lines) {
    std::fprintf(stderr, "scoreboard-report: %s: %s\n", log_file.c_str(), unreadable.c_str());
  }
  if (reading.unreadable > reading.unreadable_lines.size()) {
    std::fprintf(
        stderr, "scoreboard-report: %s: %llu more lines could not be read\n", log_file.c_str(),
        static_cast<unsigned long long>(reading.unreadable - reading.unreadable_lines.size()));
  }
  if (!reading.error.empty()) {
    std::fprintf(stderr, "scoreboard-report: %s: %s; no match log is that large\n",
                 log_file.c_str(), reading.error.c_str());
    return 1;
  }
  if (reading.matches == 0) {
    std::fprintf(stderr, "scoreboard-report: %s holds no match events\n", log_file.c_str());
    return 1;
  }
  const auto count = static_cast<int64_t>(reading.matches);
  if (match_number > count) {
    return refuse(log_file + " holds " + std::to_string(count) + " matches, not " +
                  std::to_string(match_number));
  }
  const std::size_t index = static_cast<std::size_t>(match_number == 0 ? count : match_number) - 1;
  sb::report::MatchReport report = sb::report::make_report(reading.match);
  if (!home_name.empty()) report.home_name = home_name;
  if (!guest_name.empty()) report.guest_name = guest_name;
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
