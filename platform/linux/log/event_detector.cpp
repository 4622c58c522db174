#include "log/event_detector.h"

#include <algorithm>

namespace sb {
namespace {

// The change from before to after on a counter that wraps at modulo, the shorter way round:
// 99 to 0 on a score of 0..99 is +1, 0 to 99 is -1.
int64_t wrapped_change(int32_t before, int32_t after, int32_t modulo) {
  if (modulo <= 1) return after - before;
  int64_t change = ((static_cast<int64_t>(after) - before) % modulo + modulo) % modulo;
  if (change > modulo / 2) change -= modulo;
  return change;
}

// How far a clock moved, in hundredths, in the direction it counts.
int64_t moved(int64_t before, int64_t after, bool counts_down) {
  return counts_down ? before - after : after - before;
}

// One tick moves a clock by the wall clock's hundredths since the tick before, below 100.
constexpr int64_t most_hundredths_per_tick = 100;

}  // namespace

std::vector<MatchEvent> EventDetector::compare(const TickSnapshot& before,
                                               const TickSnapshot& after) const {
  std::vector<MatchEvent> events;
  if (!fields_.keeps_match() || before.field_count == 0 || after.field_count == 0) return events;
  const int64_t ticks = std::max<int64_t>(
      1, static_cast<int64_t>(after.version) - static_cast<int64_t>(before.version));
  const int32_t period_before = field_value(before, fields_.period);
  if (period_before != field_value(after, fields_.period)) {
    events.push_back(MatchEvent{"period", {}}.with("from", period_before));
  } else {
    compare_team(before, after, "home", fields_.home_score, fields_.home_fouls, events);
    compare_team(before, after, "guest", fields_.guest_score, fields_.guest_fouls, events);
    compare_clocks(before, after, ticks, events);
  }
  const int32_t was_running = field_value(before, fields_.running);
  const int32_t is_running = field_value(after, fields_.running);
  if (was_running != is_running) events.push_back({is_running ? "clock_start" : "clock_stop", {}});
  compare_horns(before, after, ticks, events);
  return events;
}

void EventDetector::compare_team(const TickSnapshot& before, const TickSnapshot& after,
                                 const char* team, int score, int fouls,
                                 std::vector<MatchEvent>& events) const {
  const int64_t points =
      wrapped_change(field_value(before, score), field_value(after, score), fields_.score_modulo);
  if (points != 0)
    events.push_back(MatchEvent{"points", {}}.with("team", team).with("change", points));
  if (fouls < 0) return;
  const int32_t fouls_after = field_value(after, fouls);
  int64_t added = wrapped_change(field_value(before, fouls), fouls_after, fields_.foul_modulo);
  // Fouls are only ever added; a count that went round shows as a small negative change.
  if (added < 0) added += fields_.foul_modulo;
  if (added != 0) {
    events.push_back(
        MatchEvent{"foul", {}}.with("team", team).with("change", added).with("fouls", fouls_after));
  }
}

void EventDetector::compare_clocks(const TickSnapshot& before, const TickSnapshot& after,
                                   int64_t ticks, std::vector<MatchEvent>& events) const {
  const int64_t reach = most_hundredths_per_tick * ticks;
  const int32_t minutes = field_value(after, fields_.minutes);
  const int32_t seconds = field_value(after, fields_.seconds);
  if (minutes != field_value(before, fields_.minutes) ||
      seconds != field_value(before, fields_.seconds)) {
    const auto total = [this](const TickSnapshot& s) {
      return (int64_t{field_value(s, fields_.minutes)} * 60 + field_value(s, fields_.seconds)) *
                 100 +
             field_value(s, fields_.hundredths);
    };
    const bool ran =
        field_value(before, fields_.running) != 0 || field_value(after, fields_.running) != 0;
    const int64_t step = moved(total(before), total(after), fields_.clock_counts_down);
    if (!ran || step < 0 || step > reach) {
      events.push_back(MatchEvent{"time", {}}
                           .with("which", "game")
                           .with("minutes", minutes)
                           .with("seconds", seconds));
    }
  }
  if (fields_.attack_seconds < 0) return;
  const int32_t attack = field_value(after, fields_.attack_seconds);
  if (attack == field_value(before, fields_.attack_seconds)) return;
  const auto attack_total = [this](const TickSnapshot& s) {
    return int64_t{field_value(s, fields_.attack_seconds)} * 100 +
           field_value(s, fields_.attack_hundredths);
  };
  const bool attack_ran = field_value(before, fields_.attack_running) != 0 ||
                          field_value(after, fields_.attack_running) != 0;
  const int64_t step = moved(attack_total(before), attack_total(after), true);
  if (!attack_ran || step < 0 || step > reach) {
    events.push_back(MatchEvent{"time", {}}.with("which", "attack").with("seconds", attack));
  }
}

void EventDetector::compare_horns(const TickSnapshot& before, const TickSnapshot& after,
                                  int64_t ticks, std::vector<MatchEvent>& events) const {
  // A counter only counts down, one a tick at most; anything else is the horn set anew.
  for (const HornCounter& horn : fields_.horns) {
    const int32_t was = field_value(before, horn.field);
    const int32_t is = field_value(after, horn.field);
    if (is > was || was - is > ticks) {
      events.push_back(MatchEvent{"horn", {}}.with("signal", horn.signal));
    }
  }
}

}  // namespace sb
