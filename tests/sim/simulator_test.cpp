// The simulator's event order and platform, watched through a small probe program that notes
// what it sees in its record and on the port.

#include "simulator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "text_streams.h"

namespace sb::testing {
namespace {

struct ProbeRecord {
  uint16_t ticks;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t hundredths;
  uint16_t year;
  uint8_t status;
  uint8_t command;
  uint8_t tick_fault;  // what the tick does wrong: 0 nothing, 1 take the lock, 2 read a key
};

const RecordField probe_fields[] = {
    {"ticks", FieldWidth::u16, offsetof(ProbeRecord, ticks), 0, 65535},
    {"hour", FieldWidth::u16, offsetof(ProbeRecord, hour), 0, 23},
    {"minute", FieldWidth::u16, offsetof(ProbeRecord, minute), 0, 59},
    {"second", FieldWidth::u16, offsetof(ProbeRecord, second), 0, 59},
    {"hundredths", FieldWidth::u16, offsetof(ProbeRecord, hundredths), 0, 99},
    {"year", FieldWidth::u16, offsetof(ProbeRecord, year), 0, 65535},
    {"status", FieldWidth::u8, offsetof(ProbeRecord, status), 0, 255},
    {"command", FieldWidth::u8, offsetof(ProbeRecord, command), 0, 255},
    {"tick_fault", FieldWidth::u8, offsetof(ProbeRecord, tick_fault), 0, 2},
};

constexpr uint8_t tick_marker = 0x55;

// A console program: the date is read while the console is drawn; each tick reads the clock and
// the status port and writes a marker byte; each command writes its key to the port. Key "L"
// waits for a key while holding the tick lock, key "T" makes the next tick take the lock, key "K"
// makes it read a key.
class Probe final : public ConsoleProgram {
 public:
  void bind(Platform& platform) {
    platform_ = &platform;
    record_ = ProbeRecord{};
  }

  FrameProperties properties() const override { return {}; }
  void draw_console() override {
    record_.year = platform_->read_date().year;
    platform_->write_text("probe");
  }
  void reset_lines() override {}
  void store_start_values() override {}
  RecordView match_record() override { return RecordView{&record_, probe_fields}; }

  void tick() override {
    if (record_.tick_fault == 1) {
      platform_->lock_tick();
      platform_->unlock_tick();
    }
    if (record_.tick_fault == 2) platform_->read_key();
    ++record_.ticks;
    const WallTime now = platform_->read_wall_clock();
    record_.hour = now.hour;
    record_.minute = now.minute;
    record_.second = now.second;
    record_.hundredths = now.hundredths;
    record_.status = platform_->read_status_port();
    platform_->write_data_port(tick_marker);
  }

  void dispatch_key(uint8_t& last_key) override {
    last_key = platform_->read_key();
    if (platform_->keys_ended()) return;
    record_.command = last_key;
    platform_->write_data_port(last_key);
    if (last_key == 'L') {
      platform_->lock_tick();
      last_key = platform_->read_key();
      platform_->unlock_tick();
    }
    if (last_key == 'T') record_.tick_fault = 1;
    if (last_key == 'K') record_.tick_fault = 2;
  }

 private:
  Platform* platform_ = nullptr;
  ProbeRecord record_{};
};

// The probe has no place in the catalogue's store: it keeps its records itself, and the tests
// run one simulator at a time.
Program& bind_probe(ProgramStore&, Platform& platform) {
  static Probe probe;
  probe.bind(platform);
  return probe;
}

const ProgramInfo probe_program{
    "probe", "notes what it sees", {12, BoardInputs::none}, &bind_probe};

struct ProbeRun {
  int status;
  std::vector<std::string> trace;
  std::string errors;
  std::vector<int32_t> fields;
};

ProbeRun run_probe(const std::string& script, SimulatorOptions options = {}) {
  Simulator simulator(probe_program, options);
  MemoryLines in(script);
  StringSink trace;
  StringSink errors;
  ProbeRun run;
  run.status = simulator.run(in, trace, errors);
  std::istringstream lines(trace.text());
  for (std::string line; std::getline(lines, line);) run.trace.push_back(line);
  run.errors = errors.text();
  const RecordView record = simulator.match_record();
  for (const RecordField& field : record.fields)
    run.fields.push_back(read_field(record.record, field));
  return run;
}

int32_t field(const ProbeRun& run, const char* name) {
  for (size_t index = 0; index < std::size(probe_fields); ++index) {
    if (std::string(probe_fields[index].name) == name) return run.fields[index];
  }
  ADD_FAILURE() << "no field " << name;
  return -1;
}

using Lines = std::vector<std::string>;

const Lines probe_start = {"D 00", "hook saved", "hook installed"};
const Lines probe_stop = {"hook restored", "spk 440", "wait 100", "spk off",
                          "D 00",          "cls",     "exit 0"};

Lines joined(std::initializer_list<Lines> parts) {
  Lines lines;
  for (const Lines& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

TEST(Simulator, EventsRunInScriptOrderAroundTheMainContext) {
  struct EventsRunInScriptOrderAroundTheMainContextCase {
    const char* what;
    const char* script;
    Lines trace;
  };
  const EventsRunInScriptOrderAroundTheMainContextCase cases[] = {
      {"an empty script ends while the program waits", "", joined({probe_start, {"eof running"}})},
      {"the first key is only tested for x; later keys run their command at once",
       "key a\nkey b c\ntick\n",
       joined({probe_start, {"D 62", "D 63", "tick 1", "S 7F", "D 55", "eof running"}})},
      {"a tick between keys runs while the program waits", "key a\ntick\nkey b\ntick\n",
       joined({probe_start,
               {"tick 1", "S 7F", "D 55", "D 62", "tick 2", "S 7F", "D 55", "eof running"}})},
      {"after the end, ticks run the handler put back and dumps still print",
       "key a x\ntick\ndump board\nkey q\n",
       joined({probe_start,
               {"D 78"},
               probe_stop,
               {"tick 1", "board 00 00 00 00 00 00 00 00 00 00 00 00"}})},
      {"the first key x ends the program", "key x\n", joined({probe_start, probe_stop})},
  };
  for (const EventsRunInScriptOrderAroundTheMainContextCase& row : cases) {
    SCOPED_TRACE(row.what);
    const ProbeRun run = run_probe(row.script);
    EXPECT_EQ(run.status, simulation_ok);
    EXPECT_EQ(run.trace, row.trace);
    EXPECT_EQ(run.errors, "");
  }
}

TEST(Simulator, WithoutThePortLinesEverythingElseStays) {
  const ProbeRun run =
      run_probe("key a\ntick\nbuttons 3\nkey b x\n", SimulatorOptions{.show_port = false});
  EXPECT_EQ(run.trace, (Lines{"hook saved", "hook installed", "tick 1", "hook restored", "spk 440",
                              "wait 100", "spk off", "cls", "exit 0"}));
}

TEST(Simulator, DateAndTimeAheadOfEverythingHoldFromTheStart) {
  struct DateAndTimeAheadOfEverythingHoldFromTheStartCase {
    const char* script;
    int32_t year;
  };
  const DateAndTimeAheadOfEverythingHoldFromTheStartCase cases[] = {
      {"key a\n", 2000},
      {"date 2024 5 6 1\nkey a\n", 2024},
      {"time 10:00:00.00\ndate 1999 12 31 5\nkey a\n", 1999},
      {"key a\ndate 2024 5 6 1\n", 2000},
      {"tick\ndate 2024 5 6 1\n", 2000},
  };
  for (const DateAndTimeAheadOfEverythingHoldFromTheStartCase& row : cases) {
    SCOPED_TRACE(row.script);
    EXPECT_EQ(field(run_probe(row.script), "year"), row.year);
  }
}

TEST(Simulator, TheWallClockAdvancesByTheStepAndWrapsAtMidnight) {
  struct TheWallClockAdvancesByTheStepAndWrapsAtMidnightCase {
    const char* script;
    int32_t ticks;
    std::vector<int32_t> time;  // hour, minute, second, hundredths at the last tick
  };
  const TheWallClockAdvancesByTheStepAndWrapsAtMidnightCase cases[] = {
      {"ticks 1 5\n", 1, {0, 0, 0, 5}},
      {"time 00:00:59.99\nticks 1 1\n", 1, {0, 1, 0, 0}},
      {"time 00:59:59.95\nticks 2 5\n", 2, {1, 0, 0, 5}},
      {"time 23:59:59.90\nticks 2 7\n", 2, {0, 0, 0, 4}},
      {"time 10:00:00.00\nticks 3 6000\n", 3, {10, 3, 0, 0}},
      {"time 23:00:00.00\nticks 1 8640000\n", 1, {23, 0, 0, 0}},
      {"time 12:30:00.00\nticks 0 5\ntick\n", 1, {12, 30, 0, 0}},
      {"tick 13:14:15.16\n", 1, {13, 14, 15, 16}},
      {"tick 13:14:15.16\ntick\n", 2, {13, 14, 15, 16}},
      {"key a\ntime 08:00:00.00\nticks 18 5\n", 18, {8, 0, 0, 90}},
  };
  for (const TheWallClockAdvancesByTheStepAndWrapsAtMidnightCase& row : cases) {
    SCOPED_TRACE(row.script);
    const ProbeRun run = run_probe(row.script);
    EXPECT_EQ(field(run, "ticks"), row.ticks);
    EXPECT_EQ((std::vector<int32_t>{field(run, "hour"), field(run, "minute"), field(run, "second"),
                                    field(run, "hundredths")}),
              row.time);
  }
}

TEST(Simulator, InputEventsChangeWhatTheStatusPortReads) {
  struct InputEventsChangeWhatTheStatusPortReadsCase {
    const char* events;
    int32_t status;
  };
  const InputEventsChangeWhatTheStatusPortReadsCase cases[] = {
      {"", 0x7F},
      {"buttons 1\n", 0x6F},
      {"buttons 5\n", 0x2F},
      {"buttons 8\n", 0xFF},
      {"status 0x12\n", 0x12},
      {"status 0x12\nbuttons 2\n", 0x5F},
      {"buttons 2\nstatus 0\n", 0x00},
      {"keypad 0\n", 0x7F},
  };
  for (const InputEventsChangeWhatTheStatusPortReadsCase& row : cases) {
    SCOPED_TRACE(row.events);
    const ProbeRun run = run_probe(std::string(row.events) + "tick\n");
    EXPECT_EQ(field(run, "status"), row.status);
  }
}

TEST(Simulator, TheMainContextHoldingTheTickLockAcrossAKeyWaitIsReported) {
  const ProbeRun run = run_probe("key a L\ntick\nkey z\n");
  EXPECT_NE(run.errors.find("waits for a key while it holds the tick lock"), std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("a tick fired while the main context holds the tick lock"),
            std::string::npos)
      << run.errors;
}

TEST(Simulator, ATickBreakingThePlatformRulesIsReported) {
  struct ATickBreakingThePlatformRulesIsReportedCase {
    const char* script;
    const char* error;
  };
  const ATickBreakingThePlatformRulesIsReportedCase cases[] = {
      {"key a T\ntick\n", "the tick took the tick lock"},
      {"key a K\ntick\nkey b\n", "the tick read a key"},
  };
  EXPECT_EQ(run_probe("key a\ntick\n").errors, "");
  for (const ATickBreakingThePlatformRulesIsReportedCase& row : cases) {
    SCOPED_TRACE(row.script);
    const ProbeRun run = run_probe(row.script);
    EXPECT_NE(run.errors.find(row.error), std::string::npos) << run.errors;
    EXPECT_EQ(field(run, "ticks"), 1) << "the tick ran once, not again from inside itself";
  }
}

// Counts the ticks and notes the probe's own tick count after each.
class TickCounter final : public SimPlatform::TickObserver {
 public:
  explicit TickCounter(Simulator& simulator) : simulator_(simulator) {}
  void after_tick() override {
    ++observed;
    const RecordView record = simulator_.match_record();
    ticks_seen.push_back(read_field(record.record, record.fields[0]));
  }
  int observed = 0;
  std::vector<int32_t> ticks_seen;

 private:
  Simulator& simulator_;
};

TEST(Simulator, TheAfterTickObserverSeesEveryTick) {
  Simulator simulator(probe_program);
  TickCounter counter(simulator);
  simulator.set_tick_observer(&counter);
  MemoryLines script("tick\nticks 5 1\nkey x\ntick\n");
  StringSink trace;
  StringSink errors;
  EXPECT_EQ(simulator.run(script, trace, errors), simulation_ok);
  const int observed = counter.observed;
  const std::vector<int32_t>& ticks_seen = counter.ticks_seen;
  EXPECT_EQ(observed, 7);
  // The last tick runs the handler put back at the end, which leaves the record alone.
  EXPECT_EQ(ticks_seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 6}));
}

TEST(Simulator, TheScreenAndTheBoardAreThereAfterTheRun) {
  Simulator simulator(probe_program);
  MemoryLines script("key a\n");
  StringSink trace;
  StringSink errors;
  simulator.run(script, trace, errors);
  EXPECT_EQ(simulator.screen().cell(1, 1).character, 'p');
  EXPECT_EQ(simulator.screen().cell(5, 1).character, 'e');
  EXPECT_EQ(simulator.board().positions(), 12);
}

TEST(Simulate, RunsAProgramByNameOrRefusesAnUnknownOne) {
  const SimulationResult known = simulate("lamp-test", "key x\n");
  EXPECT_EQ(known.status, simulation_ok);
  EXPECT_EQ(known.trace, "D 00\nhook saved\nhook installed\nhook restored\nD 07\nexit 0\n");
  const SimulationResult unknown = simulate("no-such-program", "key x\n");
  EXPECT_EQ(unknown.status, simulation_bad_input);
  EXPECT_EQ(unknown.trace, "");
  for (const ProgramInfo& program : program_catalogue()) {
    EXPECT_NE(unknown.errors.find(program.name), std::string::npos) << unknown.errors;
  }
  const SimulationResult malformed = simulate("lamp-test", "tick\nkey\n");
  EXPECT_EQ(malformed.status, simulation_bad_input);
  EXPECT_EQ(malformed.errors.rfind("line 2:", 0), 0u) << malformed.errors;
}

}  // namespace
}  // namespace sb::testing
