#include "report/match_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

namespace sb::report {
namespace {

// The largest number a match log carries: a sequence number of a run that lasts years, a score,
// a foul count or seconds played are far below it, and sums of a match's changes stay exact.
constexpr int64_t largest_seq = int64_t{1} << 53;
constexpr int64_t largest_value = 1'000'000'000;

// The characters each text field of the program's own lines has.
struct TextShape {
  const char* key;
  std::size_t longest;
  bool (*allowed)(unsigned char c);
};

bool lower_word(unsigned char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool program_name(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}
bool time_text(unsigned char c) {
  return (c >= '0' && c <= '9') || c == ':' || c == '.' || c == '-' || c == 'T' || c == 'Z';
}
// A team's name: any printable text (UTF-8 included) but the characters that would end a field
// of the CSV or the plot's title, or act on a terminal.
bool team_name(unsigned char c) {
  return c >= 0x20 && c != 0x7F && c != ',' && c != '"' && c != '\'';
}

bool has_shape(const std::string& text, const TextShape& shape) {
  if (text.size() > shape.longest) return false;
  if (!std::all_of(text.begin(), text.end(),
                   [&](char c) { return shape.allowed(static_cast<unsigned char>(c)); })) {
    return false;
  }
  // The C1 controls (U+0080..U+009F, 0xC2 0x80..0x9F in UTF-8) act on a terminal too.
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (lead == 0xC2 && next >= 0x80 && next <= 0x9F) return false;
  }
  return true;
}

struct Reader {
  const nlohmann::json& object;
  std::string why;

  bool text(const TextShape& shape, std::string& out) {
    const auto found = object.find(shape.key);
    if (found == object.end() || !found->is_string()) return true;
    std::string value = found->get<std::string>();
    if (!has_shape(value, shape)) {
      why = std::string("\"") + shape.key + "\" is not a text the program writes";
      return false;
    }
    out = std::move(value);
    return true;
  }

  bool number(const char* key, int64_t least, int64_t most, int64_t& out) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return true;
    const bool in_range = found->is_number_unsigned()
                              ? found->get<uint64_t>() <= static_cast<uint64_t>(most)
                              : found->get<int64_t>() >= least && found->get<int64_t>() <= most;
    if (!in_range) {
      why = std::string("\"") + key + "\" is out of range";
      return false;
    }
    out = found->is_number_unsigned() ? static_cast<int64_t>(found->get<uint64_t>())
                                      : found->get<int64_t>();
    return true;
  }
};

std::optional<LoggedEvent> event_of(const std::string& line, std::string& why) {
  const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
  if (object.is_discarded() || !object.is_object()) {
    why = "not a line of JSON";
    return std::nullopt;
  }
  LoggedEvent event;
  Reader read{object, {}};
  int64_t seq = 0;
  const bool fits = read.number("seq", 1, largest_seq, seq) &&
                    read.text({"kind", 32, lower_word}, event.kind) &&
                    read.text({"team", 5, lower_word}, event.team) &&
                    read.number("change", -largest_value, largest_value, event.change) &&
                    read.number("fouls", -largest_value, largest_value, event.fouls) &&
                    read.text({"how", 16, lower_word}, event.how) &&
                    read.text({"undone", 32, lower_word}, event.undone) &&
                    read.text({"program", 64, program_name}, event.program) &&
                    read.text({"home_name", 64, team_name}, event.home_name) &&
                    read.text({"guest_name", 64, team_name}, event.guest_name) &&
                    read.text({"wall", 32, time_text}, event.wall) &&
                    read.number("period", -largest_value, largest_value, event.period) &&
                    read.text({"clock", 16, time_text}, event.clock) &&
                    read.number("played", -largest_value, largest_value, event.played) &&
                    read.number("home", -largest_value, largest_value, event.home) &&
                    read.number("guest", -largest_value, largest_value, event.guest);
  if (!fits) {
    why = read.why;
    return std::nullopt;
  }
  // A team's name that cannot stand in a CSV cell or the plot's title as it is is left out,
  // not the event.
  for (auto [key, name] :
       {std::pair{"home_name", &event.home_name}, std::pair{"guest_name", &event.guest_name}}) {
    Reader lenient{object, {}};
    if (!lenient.text({key, 64, team_name}, *name)) name->clear();
  }
  event.seq = static_cast<uint64_t>(seq);
  if (event.seq == 0 || event.kind.empty()) {
    why = "no \"seq\" or \"kind\"";
    return std::nullopt;
  }
  if (!event.team.empty() && event.team != "home" && event.team != "guest") {
    why = "\"team\" is neither \"home\" nor \"guest\"";
    return std::nullopt;
  }
  return event;
}

std::string score_text(int64_t home, int64_t guest) {
  return std::to_string(home) + "-" + std::to_string(guest);
}

std::string at_line(std::size_t line) { return "line " + std::to_string(line); }

}  // namespace

LogReading read_match_log(LineReader& lines, uint64_t wanted) {
  LogReading reading;
  LogMatch match;
  int64_t last_period = 0;
  bool period_undone = false;  // the last event took a period change back
  std::size_t unreadable_since_event = 0;
  const auto close_match = [&] {
    if (match.events.empty()) return;
    ++reading.matches;
    match.unreadable_after = unreadable_since_event;
    if (wanted == 0 || reading.matches == wanted) reading.match = std::move(match);
    match = LogMatch{};
    last_period = 0;
  };
  const auto unreadable = [&](std::size_t number, const std::string& why) {
    ++reading.unreadable;
    unreadable_since_event = number;
    if (reading.unreadable_lines.size() < most_listed_unreadable) {
      reading.unreadable_lines.push_back(at_line(number) + ": " + why + ", not read");
    }
  };
  std::string line;
  while (lines.next(line)) {
    const std::size_t number = lines.line_number();
    if (lines.cut()) {
      unreadable(number, "longer than any event (" + std::to_string(longest_log_line) + " bytes)");
      continue;
    }
    if (line.empty() && !lines.unterminated()) continue;
    std::string why;
    std::optional<LoggedEvent> event = event_of(line, why);
    if (!event) {
      unreadable(number, lines.unterminated() ? "cut short at the end of the log" : why);
      continue;
    }
    event->line = number;
    event->unreadable_before = std::exchange(unreadable_since_event, 0);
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
    if (match.events.size() < most_kept_events) {
      match.events.push_back(std::move(*event));
    } else {
      // The score is what the newest event carries: it takes the last place.
      match.events.back() = std::move(*event);
      match.events_left_out = true;
    }
    if (match_end) close_match();
  }
  reading.last_line_cut = lines.unterminated();
  close_match();
  if (!lines.error().empty()) reading.error = lines.error();
  return reading;
}

bool usable_team_name(const std::string& name) {
  return !name.empty() && has_shape(name, {"", 64, team_name});
}

MatchReport make_report(const LogMatch& match) {
  MatchReport report;
  if (match.events.empty()) return report;
  const LoggedEvent& first = match.events.front();
  report.started = first.wall;
  report.ended = match.events.back().wall;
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
  const auto disagree = [&](const LoggedEvent& event, const std::string& what) {
    std::string text = at_line(event.line) + " (event " + std::to_string(event.seq) + ", " +
                       event.kind + "): " + what;
    if (event.unreadable_before != 0) {
      text += "; " + at_line(event.unreadable_before) +
              " before it could not be read and held what is missing";
    }
    report.disagreements.push_back(std::move(text));
  };
  report.periods.push_back({first.period, 0, 0, 0, 0, first.played});
  report.timeline.push_back({static_cast<double>(first.played) / 60.0, home, guest});

  bool period_undone = false;  // an undo took a period change back; the period event follows
  for (std::size_t index = 0; index < match.events.size(); ++index) {
    const LoggedEvent& event = match.events[index];
    // Each run of the program numbers its events from 1 and starts with "start".
    const bool new_run = index > 0 && event.seq == 1 && event.kind == "start";
    if (!new_run && index > 0 && event.seq <= last_seq) {
      disagree(event, "the sequence goes back to " + std::to_string(event.seq) + " after " +
                          std::to_string(last_seq) + ": the line is left out");
      continue;
    }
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
    if (!new_run && event.seq > last_seq + 1 && last_seq != 0) {
      report.missing += event.seq - last_seq - 1;
    }
    last_seq = event.seq;
    if (report.program.empty()) report.program = event.program;
    if (!event.home_name.empty()) report.home_name = event.home_name;
    if (!event.guest_name.empty()) report.guest_name = event.guest_name;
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

    // The score the event carries is the match's. A points event's change explains the step from
    // the score before (going the short way round where a score wraps, 99 to 0 being one point);
    // any other step is told, and counted in the period so that the periods add up.
    const bool points = event.kind == "points" && event.change != 0;
    const bool for_home = event.team == "home";
    int64_t home_step = event.home - home;
    int64_t guest_step = event.guest - guest;
    if (points) {
      int64_t& step = for_home ? home_step : guest_step;
      const bool wrapped =
          step != 0 && (step > 0) != (event.change > 0) && (for_home ? guest_step : home_step) == 0;
      step = step == event.change || wrapped ? 0 : step - event.change;
      (for_home ? period.home_points : period.guest_points) += event.change;
    }
    if (home_step != 0 || guest_step != 0) {
      if (new_run) {
        disagree(event, "the program started again and resumed the match at " +
                            score_text(event.home, event.guest) + ", where the log had " +
                            score_text(home, guest) +
                            " before: its match file had not yet saved the last change when the "
                            "program ended, and the match went on from " +
                            score_text(event.home, event.guest));
      } else {
        disagree(event, "the score " + score_text(event.home, event.guest) +
                            " does not follow from " + score_text(home, guest) +
                            (points ? " and the event's change" : " without a points event"));
      }
      period.home_points += home_step;
      period.guest_points += guest_step;
    }
    const int64_t home_before = home;
    const int64_t guest_before = guest;
    home = event.home;
    guest = event.guest;
    if (!points) {
      if (home != home_before || guest != guest_before) {
        report.timeline.push_back(
            {offset_minutes + static_cast<double>(event.played) / 60.0, home, guest});
      }
      continue;
    }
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
  const LoggedEvent& last = match.events.back();
  if (match.events_left_out) {
    report.disagreements.push_back("the match has more than " + std::to_string(most_kept_events) +
                                   " events, which no real match has: the tables hold the first " +
                                   "of them, the final score is the last event's");
  }
  if (match.unreadable_after != 0) {
    report.disagreements.push_back(at_line(match.unreadable_after) + ", after the last event (" +
                                   at_line(last.line) + "), could not be read");
  }
  if (report.end_how.empty()) {
    const std::string when =
        "period " + std::to_string(last.period) + (last.clock.empty() ? "" : ", " + last.clock);
    report.disagreements.push_back("the log stops at " + at_line(last.line) + " (" + when +
                                   ") without the match's end: what came after is not in it");
  }
  const double last_at = offset_minutes + static_cast<double>(report.periods.back().played) / 60.0;
  report.timeline.push_back({last_at, home, guest});
  report.final_home = home;
  report.final_guest = guest;
  return report;
}

}  // namespace sb::report
