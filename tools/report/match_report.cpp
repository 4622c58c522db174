#include "report/match_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace sb::report {
namespace {

template <typename T>
T value_or(const nlohmann::json& object, const char* key, T fallback) {
  const auto found = object.find(key);
  if (found == object.end()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) {
    return found->is_string() ? found->get<std::string>() : fallback;
  } else {
    return found->is_number_integer() ? found->get<T>() : fallback;
  }
}

std::optional<LoggedEvent> event_of(const std::string& line, std::string& why) {
  const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
  if (object.is_discarded() || !object.is_object()) {
    why = "not a line of JSON";
    return std::nullopt;
  }
  LoggedEvent event;
  event.seq = value_or<uint64_t>(object, "seq", 0);
  event.kind = value_or<std::string>(object, "kind", "");
  if (event.seq == 0 || event.kind.empty()) {
    why = "no \"seq\" or \"kind\"";
    return std::nullopt;
  }
  event.team = value_or<std::string>(object, "team", "");
  event.change = value_or<int64_t>(object, "change", 0);
  event.fouls = value_or<int64_t>(object, "fouls", 0);
  event.how = value_or<std::string>(object, "how", "");
  event.undone = value_or<std::string>(object, "undone", "");
  event.program = value_or<std::string>(object, "program", "");
  event.wall = value_or<std::string>(object, "wall", "");
  event.period = value_or<int64_t>(object, "period", 0);
  event.clock = value_or<std::string>(object, "clock", "");
  event.played = value_or<int64_t>(object, "played", 0);
  event.home = value_or<int64_t>(object, "home", 0);
  event.guest = value_or<int64_t>(object, "guest", 0);
  return event;
}

}  // namespace

LogReading read_match_log(std::istream& log) {
  LogReading reading;
  std::vector<LoggedEvent> match;
  std::string line;
  std::size_t number = 0;
  int64_t last_period = 0;
  bool period_undone = false;  // the last event took a period change back
  const auto close_match = [&] {
    if (!match.empty()) reading.matches.push_back(std::move(match));
    match.clear();
    last_period = 0;
  };
  while (std::getline(log, line)) {
    ++number;
    if (line.empty()) continue;
    std::string why;
    std::optional<LoggedEvent> event = event_of(line, why);
    if (!event) {
      reading.skipped.push_back("line " + std::to_string(number) + ": " + why + ", skipped");
      continue;
    }
    // A first period after a later one begins a new match, unless an undo took back the
    // period change.
    if (event->kind == "period" && event->period == 1 && last_period > 1 && !period_undone) {
      close_match();
    }
    if (event->kind == "period" || event->kind == "undo") {
      period_undone = event->kind == "undo" && event->undone == "period";
    }
    last_period = event->period;
    const bool match_end = event->kind == "end" && event->how == "quit";
    match.push_back(std::move(*event));
    if (match_end) close_match();
  }
  close_match();
  return reading;
}

MatchReport make_report(const std::vector<LoggedEvent>& match) {
  MatchReport report;
  if (match.empty()) return report;
  const LoggedEvent& first = match.front();
  report.started = first.wall;
  report.ended = match.back().wall;
  report.start_home = first.home;
  report.start_guest = first.guest;
  int64_t home = first.home;
  int64_t guest = first.guest;
  double offset_minutes = 0;
  uint64_t last_seq = 0;
  std::optional<Run> run;
  const auto end_run = [&] {
    if (run) report.runs.push_back(*run);
    run.reset();
  };
  report.periods.push_back({first.period, 0, 0, 0, 0, first.played});
  report.timeline.push_back({static_cast<double>(first.played) / 60.0, home, guest});

  bool period_undone = false;  // an undo took a period change back; the period event follows
  for (const LoggedEvent& event : match) {
    ++report.events;
    if (event.kind == "undo") period_undone = event.undone == "period";
    if (event.kind == "period" && period_undone && report.periods.size() > 1) {
      // The period the wrong change began was none: what it counted goes back to the one before.
      period_undone = false;
      const PeriodScore wrong = report.periods.back();
      report.periods.pop_back();
      report.period_starts.pop_back();
      PeriodScore& resumed = report.periods.back();
      offset_minutes -= static_cast<double>(resumed.played) / 60.0;
      resumed.home_points += wrong.home_points;
      resumed.guest_points += wrong.guest_points;
      resumed.home_fouls += wrong.home_fouls;
      resumed.guest_fouls += wrong.guest_fouls;
    } else if (event.kind == "period" || event.period != report.periods.back().period) {
      offset_minutes += static_cast<double>(report.periods.back().played) / 60.0;
      report.period_starts.push_back(offset_minutes);
      report.periods.push_back({event.period, 0, 0, 0, 0, 0});
    }
    if (event.seq > last_seq + 1 && last_seq != 0) report.missing += event.seq - last_seq - 1;
    last_seq = event.seq;
    if (report.program.empty()) report.program = event.program;
    if (event.kind == "end") report.end_how = event.how;
    if (event.kind == "clock_stop") ++report.clock_stops;
    if (event.kind == "horn") ++report.horns;
    if (event.kind == "time") ++report.time_entries;
    PeriodScore& period = report.periods.back();
    period.played = std::max(period.played, event.played);
    if (event.kind == "foul") {
      (event.team == "home" ? period.home_fouls : period.guest_fouls) += event.change;
      report.fouls.push_back({event.period, event.clock, event.team, event.fouls});
    }
    if (event.kind != "points" || event.change == 0) continue;
    // The points count by the events' changes, which go the short way round where a score
    // wraps (99 to 0 is one point), and hold every change merged into one event.
    const bool for_home = event.team == "home";
    (for_home ? period.home_points : period.guest_points) += event.change;
    const int64_t home_before = home;
    const int64_t guest_before = guest;
    (for_home ? home : guest) += event.change;
    if (event.change > 0) {
      if (run && run->team != event.team) end_run();
      if (!run) {
        run = Run{event.team,  0,           event.period, event.clock, event.period,
                  event.clock, home_before, guest_before, home,        guest};
      }
      run->points += event.change;
      run->to_period = event.period;
      run->to_clock = event.clock;
      run->home_after = home;
      run->guest_after = guest;
    } else if (run && run->team == event.team) {
      // A correction of the running team takes its points back from the run.
      run->points += event.change;
      run->home_after = home;
      run->guest_after = guest;
      if (run->points <= 0) run.reset();
    }
    report.timeline.push_back(
        {offset_minutes + static_cast<double>(event.played) / 60.0, home, guest});
  }
  end_run();
  const double last_at = offset_minutes + static_cast<double>(report.periods.back().played) / 60.0;
  report.timeline.push_back({last_at, home, guest});
  report.final_home = home;
  report.final_guest = guest;
  return report;
}

}  // namespace sb::report
