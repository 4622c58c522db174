#pragma once
// One thing that happened in a match, as the host tells it (the match log, the feed): its kind
// and the values that belong to that kind. What every event carries besides (its sequence number,
// the match clock, the period, the score, the wall time) is added when it is written out.
//
// Kinds read off the match record: "start", "points", "foul", "clock_start", "clock_stop",
// "period", "horn", "time", "end". A kind that the record does not show (a command's own
// report) is posted as it is; the feed and the log carry every kind alike.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sb {

struct EventValue {
  std::string name;
  std::variant<int64_t, std::string> value;
};

struct MatchEvent {
  std::string kind;
  std::vector<EventValue> values;

  MatchEvent& with(std::string name, int64_t value) {
    values.push_back({std::move(name), value});
    return *this;
  }
  MatchEvent& with(std::string name, std::string value) {
    values.push_back({std::move(name), std::move(value)});
    return *this;
  }
};

}  // namespace sb
