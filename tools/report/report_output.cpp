#include "report/report_output.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>

extern char** environ;

namespace sb::report {
namespace {

std::string team_name(const MatchReport& report, const std::string& team) {
  return team == "home" ? report.home_name : report.guest_name;
}

std::string score_text(int64_t home, int64_t guest) {
  return std::to_string(home) + "-" + std::to_string(guest);
}

std::string padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string period_name(int64_t period) { return std::to_string(period); }

// The runs worth listing: long enough, or the longest of its team.
std::vector<const Run*> listed_runs(const MatchReport& report, int64_t min_run) {
  std::map<std::string, const Run*> longest;
  for (const Run& run : report.runs) {
    const Run*& best = longest[run.team];
    if (best == nullptr || run.points > best->points) best = &run;
  }
  std::vector<const Run*> listed;
  for (const Run& run : report.runs) {
    if (run.points >= min_run || longest[run.team] == &run) listed.push_back(&run);
  }
  return listed;
}

// Printable text without the quote that would end gnuplot's string: the only characters of the
// log that reach gnuplot (the title is taken as it is, noenhanced).
std::string plain_title(const std::string& text) {
  std::string plain;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F && c != '\'' && c != '\\') plain += c;
  }
  return plain.substr(0, 160);
}

// The local date of a UTC wall time of the log ("2026-12-20T11:52:03.123Z"), "2026-12-20";
// empty when it is no such time.
std::string local_date(const std::string& wall) {
  std::tm parts{};
  if (wall.size() < 19 || strptime(wall.c_str(), "%Y-%m-%dT%H:%M:%S", &parts) == nullptr) {
    return {};
  }
  const std::time_t when = timegm(&parts);
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

std::string report_text(const MatchReport& report, int64_t min_run) {
  std::string out;
  out += "Match report: " + (report.program.empty() ? "unknown program" : report.program) + "\n";
  out += "From " + report.started + " to " + report.ended;
  out += report.end_how == "quit"     ? ", ended with \"x\"\n"
         : report.end_how == "signal" ? ", stopped by a signal (resumable)\n"
                                      : ", the log stops before the end\n";
  out += "Final score: " + report.home_name + " " +
         score_text(report.final_home, report.final_guest) + " " + report.guest_name;
  if (report.start_home != 0 || report.start_guest != 0) {
    out += " (from " + score_text(report.start_home, report.start_guest) + " at the start)";
  }
  if (!report.disagreements.empty()) {
    out += "\nWhere the log disagrees with itself or stops early\n";
    for (const std::string& text : report.disagreements) out += "  " + text + "\n";
  }
  out += "\nScore by period\n";
  out += "  Period     Home  Guest   Score after\n";
  int64_t home = report.start_home;
  int64_t guest = report.start_guest;
  for (const PeriodScore& period : report.periods) {
    home += period.home_points;
    guest += period.guest_points;
    out += "  " + padded(period_name(period.period), 8) +
           right(std::to_string(period.home_points), 6) +
           right(std::to_string(period.guest_points), 7) + "   " + score_text(home, guest) + "\n";
  }
  out += "  " + padded("Total", 8) +
         right(std::to_string(report.final_home - report.start_home), 6) +
         right(std::to_string(report.final_guest - report.start_guest), 7) + "\n";

  out += "\nRuns (" + std::to_string(min_run) +
         " points or more unanswered, and each team's longest)\n";
  const std::vector<const Run*> runs = listed_runs(report, min_run);
  if (runs.empty()) out += "  none\n";
  for (const Run* run : runs) {
    out += "  " + padded(team_name(report, run->team), 6) + right(std::to_string(run->points), 3) +
           (run->points == 1 ? " point    period " : " points   period ") +
           period_name(run->from_period) + " " + run->from_clock + " to period " +
           period_name(run->to_period) + " " + run->to_clock + "   " +
           score_text(run->home_before, run->guest_before) + " to " +
           score_text(run->home_after, run->guest_after) + "\n";
  }

  out += "\nFouls\n";
  out += "  Period     Home  Guest\n";
  for (const PeriodScore& period : report.periods) {
    out += "  " + padded(period_name(period.period), 8) +
           right(std::to_string(period.home_fouls), 6) +
           right(std::to_string(period.guest_fouls), 7) + "\n";
  }
  for (const FoulCall& foul : report.fouls) {
    out += "  " + padded(team_name(report, foul.team), 6) + " period " + period_name(foul.period) +
           " " + foul.clock + "   team foul " + std::to_string(foul.fouls) + "\n";
  }

  out += "\nEvents: " + std::to_string(report.events) + " (" + std::to_string(report.missing) +
         " missing from the sequence), clock stops " + std::to_string(report.clock_stops) +
         ", horns " + std::to_string(report.horns) + ", times entered " +
         std::to_string(report.time_entries) + "\n";
  return out;
}

std::string report_csv(const MatchReport& report) {
  // One table, one header: each row names its table in the first column and fills the columns
  // that belong to it, the others left empty.
  std::string out =
      "table,period,team,points,team_fouls,from_period,from_clock,to_period,to_clock,"
      "score_before,score_after\n";
  const auto row = [&out](std::initializer_list<std::string> cells) {
    bool first = true;
    for (const std::string& cell : cells) {
      if (!first) out += ',';
      out += cell;
      first = false;
    }
    out += '\n';
  };
  for (const PeriodScore& period : report.periods) {
    const std::string number = std::to_string(period.period);
    row({"score_by_period", number, "home", std::to_string(period.home_points),
         std::to_string(period.home_fouls), "", "", "", "", "", ""});
    row({"score_by_period", number, "guest", std::to_string(period.guest_points),
         std::to_string(period.guest_fouls), "", "", "", "", "", ""});
  }
  for (const Run& run : report.runs) {
    row({"runs", "", run.team, std::to_string(run.points), "", std::to_string(run.from_period),
         run.from_clock, std::to_string(run.to_period), run.to_clock,
         score_text(run.home_before, run.guest_before),
         score_text(run.home_after, run.guest_after)});
  }
  for (const FoulCall& foul : report.fouls) {
    row({"fouls", std::to_string(foul.period), foul.team, "", std::to_string(foul.fouls), "",
         foul.clock, "", "", "", ""});
  }
  return out;
}

std::string plot_script(const MatchReport& report) {
  std::string script =
      "set terminal pngcairo size 1000,500 font 'sans,11'\n"
      "set output\n"
      "set title '" +
      plain_title(report.home_name + " " + score_text(report.final_home, report.final_guest) + " " +
                  report.guest_name + ", " + local_date(report.started)) +
      "' noenhanced\n"
      "set xlabel 'minutes played'\n"
      "set ylabel 'points'\n"
      "set key left top\n"
      "set grid\n"
      "set yrange [0:*]\n";
  for (const double start : report.period_starts) {
    script += "set arrow from " + number_text(start) + ", graph 0 to " + number_text(start) +
              ", graph 1 nohead dashtype 2 linecolor rgb 'gray40'\n";
  }
  script += "$points << EOD\n";
  for (const ScorePoint& point : report.timeline) {
    script += number_text(point.match_minutes) + " " + std::to_string(point.home) + " " +
              std::to_string(point.guest) + "\n";
  }
  script +=
      "EOD\n"
      "plot $points using 1:2 with steps linewidth 2 linecolor rgb '#c0392b' title '" +
      plain_title(report.home_name) +
      "' noenhanced, \\\n"
      "     $points using 1:3 with steps linewidth 2 linecolor rgb '#2471a3' title '" +
      plain_title(report.guest_name) + "' noenhanced\n";
  return script;
}

std::string draw_plot(const MatchReport& report, const std::string& png_file) {
  int to_plotter[2];
  int from_plotter[2];
  if (pipe2(to_plotter, O_CLOEXEC) != 0) return std::strerror(errno);
  if (pipe2(from_plotter, O_CLOEXEC) != 0) {
    close(to_plotter[0]);
    close(to_plotter[1]);
    return std::strerror(errno);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_plotter[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_plotter[1], STDOUT_FILENO);
  char name[] = "gnuplot";
  char* argv[] = {name, nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, name, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_plotter[0]);
  close(from_plotter[1]);
  if (spawned != 0) {
    close(to_plotter[1]);
    close(from_plotter[0]);
    return std::string("cannot run gnuplot (apt-get install gnuplot-nox): ") +
           std::strerror(spawned);
  }
  // The script is written while the picture is read, so that neither pipe fills up and stalls.
  const std::string script = plot_script(report);
  std::string png;
  std::size_t sent = 0;
  bool writing = true;
  while (true) {
    pollfd ready[2] = {{from_plotter[0], POLLIN, 0}, {writing ? to_plotter[1] : -1, POLLOUT, 0}};
    if (poll(ready, 2, -1) < 0 && errno != EINTR) break;
    if (writing && (ready[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t put = write(to_plotter[1], script.data() + sent, script.size() - sent);
      if (put > 0) sent += static_cast<std::size_t>(put);
      if (put <= 0 || sent == script.size()) {
        close(to_plotter[1]);
        writing = false;
      }
    }
    if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[65536];
      const ssize_t got = read(from_plotter[0], buffer, sizeof buffer);
      if (got <= 0) break;
      png.append(buffer, static_cast<std::size_t>(got));
    }
  }
  if (writing) close(to_plotter[1]);
  close(from_plotter[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || png.size() < 8 ||
      png.compare(1, 3, "PNG") != 0) {
    return "gnuplot did not draw the plot";
  }
  std::ofstream out(png_file, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) return "cannot write " + png_file;
  return {};
}

}  // namespace sb::report
