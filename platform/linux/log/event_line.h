#pragma once
// An event as one line of JSON, the same text in the match log and on PREFIX/events:
//
//   {"seq":7,"kind":"points","team":"home","change":2,"tick":812,
//    "wall":"2026-12-20T11:52:03.123Z","period":1,"clock":"03:12","played":192,
//    "home":14,"guest":9}
//
// "seq" counts the events of one run of the program from 1; "tick" is the snapshot the event was
// read from; "clock" is the match clock as the board shows it, "played" the seconds played in
// the period; "home" and "guest" the points after the event.

#include <chrono>
#include <cstdint>
#include <string>

#include "log/match_fields.h"
#include "support/match_event.h"
#include "support/tick_snapshot.h"

namespace sb {

struct EventStamp {
  uint64_t seq = 0;
  std::chrono::system_clock::time_point wall;
};

// Without a line end.
std::string event_line(const MatchEvent& event, const EventStamp& stamp, const MatchFields& fields,
                       const TickSnapshot& match);

// "2026-12-20T11:52:03.123Z".
std::string utc_text(std::chrono::system_clock::time_point when);

}  // namespace sb
