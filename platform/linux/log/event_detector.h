#pragma once
// Reads the events of a match off two snapshots the feed saw one after the other. A reader that
// missed snapshots in between compares the two it has: changes that fell between them come out
// merged (two points as one change of 2, a start and a stop that both fell between as nothing),
// and the score and the clock that every event carries are always those of the newer snapshot,
// so no point is lost from the score even when its event is merged.

#include <vector>

#include "log/match_fields.h"
#include "support/match_event.h"
#include "support/tick_snapshot.h"

namespace sb {

class EventDetector {
 public:
  explicit EventDetector(MatchFields fields) : fields_(std::move(fields)) {}

  // The events between before and after, in a fixed order: the period first (a new period also
  // resets the clock, the fouls and maybe the points, which are then no events of their own),
  // then the points, the fouls, the clock entries, the start or stop, the horns.
  std::vector<MatchEvent> compare(const TickSnapshot& before, const TickSnapshot& after) const;

  const MatchFields& fields() const { return fields_; }

 private:
  void compare_team(const TickSnapshot& before, const TickSnapshot& after, const char* team,
                    int score, int fouls, std::vector<MatchEvent>& events) const;
  void compare_clocks(const TickSnapshot& before, const TickSnapshot& after, int64_t ticks,
                      std::vector<MatchEvent>& events) const;
  void compare_horns(const TickSnapshot& before, const TickSnapshot& after, int64_t ticks,
                     std::vector<MatchEvent>& events) const;

  MatchFields fields_;
};

}  // namespace sb
