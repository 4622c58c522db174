// The real programs, killed with kill -9 at random moments while their clock runs and started
// again with the same match file: each start must find the record of the last second before
// the kill, whole, and go on from it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "pty_program.h"
#include "resume/file_ops.h"
#include "resume/match_file.h"
#include "resume_fixtures.h"

namespace sb {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::PtyProgram;
using testing::ScratchDirectory;
using Fields = std::map<std::string, int32_t>;
using ::testing::HasSubstr;

// Generous, for sanitizer builds on a busy machine; a healthy run never waits this long.
constexpr auto start_patience = 15s;
constexpr const char* console_banner = "KVARDEL";
constexpr const char* resumed_notice = "Resumed saved match";

// What the test needs to know of an edition to predict its record.
struct KilledProgram {
  const char* name;
  const char* path;
  int32_t score_count;  // scores wrap to 0 after score_count - 1
  int32_t foul_count;
  int32_t clock_direction;  // -1 counts down, +1 counts up
  // "f": changes the fields as the edition's NextPeriod does; false when it refuses.
  bool (*next_period)(Fields&);
};

void PrintTo(const KilledProgram& row, std::ostream* out) { *out << row.name; }

bool countdown_next_period(Fields& m) {
  const int32_t period = m.at("period") == 3 ? 1 : m.at("period") + 1;
  m.at("period") = period;
  m.at("seconds") = 0;
  m.at("hundredths") = 99;
  m.at("minutes") = period < 3 ? 20 : 5;
  if (period < 3) m.at("home_fouls") = m.at("guest_fouls") = 0;
  return true;
}

bool countup_next_period(Fields& m) {
  const bool at_limit = m.at("minutes") == m.at("limit_minutes");
  if (!at_limit && (m.at("minutes") != 0 || m.at("seconds") != 0)) return false;
  const int32_t period = m.at("period") == 1 ? 2 : 1;
  m.at("period") = period;
  if (period == 1) m.at("home_score") = m.at("guest_score") = 0;
  m.at("minutes") = m.at("seconds") = m.at("home_fouls") = m.at("guest_fouls") = 0;
  return true;
}

const KilledProgram editions[] = {
    {"countdown-console", COUNTDOWN_CONSOLE_PATH, 200, 9, -1, &countdown_next_period},
    {"countup-horn-console", COUNTUP_HORN_CONSOLE_PATH, 100, 7, +1, &countup_next_period},
};

struct ScoreKey {
  const char* keys;  // as an xterm sends them
  const char* field;
  bool is_foul;
};

const ScoreKey score_keys[] = {
    {"\x1bOP", "home_score", false},     // F1
    {"\x1b[15~", "guest_score", false},  // F5
    {"\x1bOS", "home_fouls", true},      // F4
    {"\x1b[19~", "guest_fouls", true},   // F8
};

const char* const tracked_fields[] = {"home_score", "guest_score", "home_fouls", "guest_fouls",
                                      "period"};

// Reads go through at(): a field the file lacks fails the test instead of reading as 0.
int32_t clock_value(const Fields& m) {
  return m.at("minutes") * 6000 + m.at("seconds") * 100 + m.at("hundredths");
}

std::string describe(const Fields& m) {
  std::string text;
  for (const char* name : tracked_fields) {
    text += std::string(name) + '=' + std::to_string(m.at(name)) + ' ';
  }
  return text + "clock=" + std::to_string(clock_value(m)) +
         " running=" + std::to_string(m.at("running"));
}

bool same_tracked(const Fields& a, const Fields& b) {
  for (const char* name : tracked_fields) {
    if (a.at(name) != b.at(name)) return false;
  }
  return true;
}

std::optional<SavedMatch> read_match(const std::filesystem::path& file, std::string& error) {
  const ReadResult read = read_text_file(file, match_file_size_limit);
  if (!read.text.has_value()) {
    error = read.missing ? "no file" : read.error;
    return std::nullopt;
  }
  DecodedMatch decoded = decode_match_file(*read.text);
  error = decoded.error;
  return decoded.match;
}

Fields fields_of(const SavedMatch& match) {
  Fields fields;
  for (const SavedField& field : match.fields) fields[field.name] = field.value;
  return fields;
}

std::vector<std::string> program_arguments(const std::filesystem::path& file) {
  return {"--resume", file.string(), "--speaker", "none"};
}

// One start of the program: the states its record goes through, one for each key that changes
// it, from the record it started with; the clock stays stopped in all of them until the space
// bar, typed last, starts it.
struct Cycle {
  std::vector<Fields> states;
  std::string keys = "z";  // the first key after start is only looked at for "x"
  bool period_key = false;

  template <typename Change>
  bool step(const std::string& key, Change change) {
    Fields next = states.back();
    if (!change(next)) return false;
    states.push_back(next);
    keys += key;
    return true;
  }
};

// Hundredths of a second from one moment to a later one, rounded down.
int32_t hundredths_between(Clock::time_point from, Clock::time_point to) {
  return static_cast<int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count() / 10);
}

// In a long cycle: when the test saw the file hold the last state with the clock running, and
// the clock's value in it.
struct RunningSeen {
  Clock::time_point at;
  int32_t clock = 0;
};

// When the test typed the keys and killed the program; in a long cycle it waited 1.5 s from
// seeing the clock running to the kill.
struct CycleTimes {
  Clock::time_point typed;
  std::optional<RunningSeen> seen_running;
  Clock::time_point killed;
};

// The file after the kill must hold one of the cycle's states that lasted into the last second
// before the kill (in a long cycle only the last state), with the clock stopped at that state's
// value, or running: for no longer than since the keys were typed (plus the one tick step that a
// start may count), and in a long cycle on from the value seen running for no less than the time
// from that sight to the kill, less one second and a tick step.
void expect_record_of_last_second(const KilledProgram& edition, const Fields& now,
                                  const Cycle& cycle, const CycleTimes& times) {
  const bool long_cycle = times.seen_running.has_value();
  std::optional<std::size_t> found;
  for (std::size_t k = long_cycle ? cycle.states.size() - 1 : 0; k < cycle.states.size(); ++k) {
    if (same_tracked(now, cycle.states[k])) found = k;
  }
  ASSERT_TRUE(found.has_value()) << "file: " << describe(now)
                                 << "\nexpected: " << describe(cycle.states.back());
  const int32_t ran =
      edition.clock_direction * (clock_value(now) - clock_value(cycle.states[*found]));
  constexpr int32_t tick_step = 7;  // hundredths, with the rounding of two clock reads
  if (now.at("running") == 0) {
    EXPECT_FALSE(long_cycle) << "the running clock was not saved: " << describe(now);
    EXPECT_EQ(ran, 0) << describe(now);
    return;
  }
  EXPECT_GE(ran, 0) << describe(now);
  EXPECT_LE(ran, hundredths_between(times.typed, times.killed) + tick_step) << describe(now);
  if (long_cycle) {
    const RunningSeen& seen = *times.seen_running;
    EXPECT_GE(edition.clock_direction * (clock_value(now) - seen.clock),
              hundredths_between(seen.at, times.killed) - 100 - tick_step)
        << describe(now);
  }
}

// Waits until the file holds a whole match whose fields satisfy the test.
template <typename Test>
std::optional<Fields> wait_for_save(const std::filesystem::path& file, Test test) {
  const auto give_up = Clock::now() + start_patience;
  std::string error;
  while (Clock::now() < give_up) {
    if (const std::optional<SavedMatch> match = read_match(file, error)) {
      const Fields fields = fields_of(*match);
      if (test(fields)) return fields;
    }
    std::this_thread::sleep_for(2ms);
  }
  return std::nullopt;
}

class KillAndResume : public ::testing::TestWithParam<KilledProgram> {};

TEST_P(KillAndResume, EveryStartFindsTheRecordOfTheLastSecondBeforeTheKill) {
  const KilledProgram& edition = GetParam();
  ScratchDirectory dir;
  const std::filesystem::path file = dir / "match";
  std::mt19937 random(static_cast<unsigned>(edition.score_count));
  std::uniform_int_distribution<int> short_wait_ms(50, 150);
  std::uniform_int_distribution<std::size_t> score_key(0, std::size(score_keys) - 1);
  std::uniform_int_distribution<int> key_count(0, 3);

  std::optional<Fields> saved;  // what the file held after the last kill
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("start " + std::to_string(round + 1));
    PtyProgram program(edition.path, program_arguments(file));
    ASSERT_TRUE(program.wait_for_output(saved ? resumed_notice : console_banner, start_patience))
        << program.output();
    if (!saved) saved = wait_for_save(file, [](const Fields&) { return true; });  // start values
    ASSERT_TRUE(saved.has_value());

    Cycle cycle;
    cycle.states.push_back(*saved);
    cycle.states.back().at("running") = 0;
    if (round % 10 == 0) cycle.period_key = cycle.step("f", edition.next_period);
    for (int n = key_count(random); n > 0; --n) {
      const ScoreKey& key = score_keys[score_key(random)];
      const int32_t count = key.is_foul ? edition.foul_count : edition.score_count;
      cycle.step(key.keys, [&](Fields& m) {
        m.at(key.field) = (m.at(key.field) + 1) % count;
        return true;
      });
    }
    const bool long_cycle = round % 25 == 24;
    CycleTimes times;
    times.typed = Clock::now();
    program.type(cycle.keys + " ");  // then StartStop
    if (long_cycle) {
      Fields last = cycle.states.back();
      last.at("running") = 1;
      const std::optional<Fields> running = wait_for_save(
          file, [&](const Fields& m) { return m.at("running") == 1 && same_tracked(m, last); });
      ASSERT_TRUE(running.has_value());
      times.seen_running = RunningSeen{Clock::now(), clock_value(*running)};
      std::this_thread::sleep_for(1500ms);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(short_wait_ms(random)));
    }
    times.killed = Clock::now();
    program.kill_hard();

    std::string error;
    const std::optional<SavedMatch> match = read_match(file, error);
    ASSERT_TRUE(match.has_value()) << "torn or missing file: " << error;
    EXPECT_EQ(match->program, edition.name);
    EXPECT_FALSE(match->ended);
    const Fields now = fields_of(*match);
    expect_record_of_last_second(edition, now, cycle, times);
    if (::testing::Test::HasFatalFailure()) return;
    saved = now;
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr("rejected")));
  }
}

std::string edition_test_name(const ::testing::TestParamInfo<KilledProgram>& edition) {
  std::string name = edition.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Editions, KillAndResume, ::testing::ValuesIn(editions), edition_test_name);

}  // namespace
}  // namespace sb
