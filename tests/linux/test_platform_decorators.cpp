// Every platform that decorates another one passes on each operation of Platform that it does
// not change: the inner platform receives the call with its arguments, and the caller gets the
// inner platform's answer. The table of operations below is held to src/runtime/platform.h, and
// the list of decorators to the tree, so that an operation added to Platform, or a decorator
// added to the tree, is tried here before it can drop a call on the way.
//
// The DOS trace build's TracingPlatform runs only on DOS: what it does not override is the
// forwarding base's, tried here as ForwardingPlatform; what it overrides the DOS trace checks
// compare with the simulator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checking_platform.h"
#include "command_journal.h"
#include "forwarding_platform.h"
#include "record/input_ring.h"
#include "record/tapped_platform.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

const fs::path source_root = SOURCE_ROOT;

std::string hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

void start_routine(void*) {}
void given_routine(void*) {}
const TickHandler start_handler{&start_routine, nullptr};
const TickHandler given_handler{&given_routine, nullptr};

std::string handler_name(const TickHandler& handler) {
  if (handler == start_handler) return "start";
  if (handler == given_handler) return "given";
  return "other";
}

std::string time_text(const WallTime& time) {
  return std::to_string(time.hour) + ":" + std::to_string(time.minute) + ":" +
         std::to_string(time.second) + "." + std::to_string(time.hundredths);
}

std::string date_text(const CalendarDate& date) {
  return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
         std::to_string(date.day) + " " + std::to_string(date.weekday);
}

std::string dialog_text(const EntryDialogState& state) {
  return std::to_string(static_cast<int>(state.stage)) + " " +
         std::to_string(static_cast<int>(state.variant)) + " " + std::to_string(state.first_digit) +
         " " + std::to_string(state.highest_digit);
}

// The inner platform: notes every call with its arguments, and answers each read with a value
// no decorator makes up.
class CallLog final : public Platform {
 public:
  std::vector<std::string> notes;

  void write_data_port(uint8_t value) override { note("write_data_port", hex(value)); }
  void write_control_port(uint8_t value) override { note("write_control_port", hex(value)); }
  uint8_t read_status_port() override {
    note("read_status_port");
    return 0x5A;
  }
  WallTime read_wall_clock() override {
    note("read_wall_clock");
    return {12, 34, 56, 78};
  }
  CalendarDate read_date() override {
    note("read_date");
    return {2031, 7, 9, 3};
  }
  TickHandler read_tick_handler() override {
    note("read_tick_handler");
    return start_handler;
  }
  void install_tick_handler(TickHandler handler) override {
    note("install_tick_handler", handler_name(handler));
  }
  void clear_screen() override { note("clear_screen"); }
  void move_cursor(uint8_t column, uint8_t row) override {
    note("move_cursor", std::to_string(column) + " " + std::to_string(row));
  }
  void set_text_colour(uint8_t colour) override { note("set_text_colour", std::to_string(colour)); }
  void set_background_colour(uint8_t colour) override {
    note("set_background_colour", std::to_string(colour));
  }
  void write_character(uint8_t cp437) override { note("write_character", hex(cp437)); }
  void write_text(const char* cp437) override { note("write_text", cp437); }
  void write_number(int32_t value, uint8_t width) override {
    note("write_number", std::to_string(value) + " " + std::to_string(width));
  }
  uint8_t read_key() override {
    note("read_key");
    return 'q';
  }
  bool keys_ended() override {
    note("keys_ended");
    return true;
  }
  void take_back_last_command() override { note("take_back_last_command"); }
  void speaker_on(uint16_t frequency_hz) override {
    note("speaker_on", std::to_string(frequency_hz));
  }
  void speaker_off() override { note("speaker_off"); }
  void wait_milliseconds(uint16_t milliseconds) override {
    note("wait_milliseconds", std::to_string(milliseconds));
  }
  void lock_tick() override { note("lock_tick"); }
  void unlock_tick() override { note("unlock_tick"); }
  void end_program(int exit_code) override { note("end_program", std::to_string(exit_code)); }
  void entry_dialog_changed(const EntryDialogState& state) override {
    note("entry_dialog_changed", dialog_text(state));
  }

 private:
  void note(const std::string& name, const std::string& arguments = {}) {
    notes.push_back(name + "(" + arguments + ")");
  }
};

// One operation of Platform: how to call it, the call the inner platform must note, and the
// answer the caller must get back (empty for an operation without one).
struct Operation {
  std::string name;
  std::function<std::string(Platform&)> call;
  std::string noted;
  std::string answer;
};

// An operation without an answer, as a call that answers "".
template <typename Call>
std::function<std::string(Platform&)> without_answer(Call call) {
  return [call](Platform& platform) {
    call(platform);
    return std::string();
  };
}

const std::vector<Operation>& operations() {
  static const std::vector<Operation> table = {
      {"write_data_port", without_answer([](Platform& p) { p.write_data_port(0xA5); }),
       "write_data_port(A5)", ""},
      {"write_control_port", without_answer([](Platform& p) { p.write_control_port(0x0B); }),
       "write_control_port(0B)", ""},
      {"read_status_port", [](Platform& p) { return hex(p.read_status_port()); },
       "read_status_port()", "5A"},
      {"read_wall_clock", [](Platform& p) { return time_text(p.read_wall_clock()); },
       "read_wall_clock()", "12:34:56.78"},
      {"read_date", [](Platform& p) { return date_text(p.read_date()); }, "read_date()",
       "2031-7-9 3"},
      {"read_tick_handler", [](Platform& p) { return handler_name(p.read_tick_handler()); },
       "read_tick_handler()", "start"},
      {"install_tick_handler",
       without_answer([](Platform& p) { p.install_tick_handler(given_handler); }),
       "install_tick_handler(given)", ""},
      {"clear_screen", without_answer([](Platform& p) { p.clear_screen(); }), "clear_screen()", ""},
      {"move_cursor", without_answer([](Platform& p) { p.move_cursor(17, 23); }),
       "move_cursor(17 23)", ""},
      {"set_text_colour", without_answer([](Platform& p) { p.set_text_colour(14); }),
       "set_text_colour(14)", ""},
      {"set_background_colour", without_answer([](Platform& p) { p.set_background_colour(5); }),
       "set_background_colour(5)", ""},
      {"write_character", without_answer([](Platform& p) { p.write_character(0xDB); }),
       "write_character(DB)", ""},
      {"write_text", without_answer([](Platform& p) { p.write_text("Hazai"); }),
       "write_text(Hazai)", ""},
      {"write_number", without_answer([](Platform& p) { p.write_number(-42, 5); }),
       "write_number(-42 5)", ""},
      {"read_key", [](Platform& p) { return std::string(1, static_cast<char>(p.read_key())); },
       "read_key()", "q"},
      {"keys_ended", [](Platform& p) { return std::string(p.keys_ended() ? "ended" : "not"); },
       "keys_ended()", "ended"},
      {"take_back_last_command", without_answer([](Platform& p) { p.take_back_last_command(); }),
       "take_back_last_command()", ""},
      {"speaker_on", without_answer([](Platform& p) { p.speaker_on(1046); }), "speaker_on(1046)",
       ""},
      {"speaker_off", without_answer([](Platform& p) { p.speaker_off(); }), "speaker_off()", ""},
      {"wait_milliseconds", without_answer([](Platform& p) { p.wait_milliseconds(275); }),
       "wait_milliseconds(275)", ""},
      {"lock_tick", without_answer([](Platform& p) { p.lock_tick(); }), "lock_tick()", ""},
      {"unlock_tick", without_answer([](Platform& p) { p.unlock_tick(); }), "unlock_tick()", ""},
      {"end_program", without_answer([](Platform& p) { p.end_program(3); }), "end_program(3)", ""},
      {"entry_dialog_changed", without_answer([](Platform& p) {
         p.entry_dialog_changed(
             {EntryDialogState::Stage::second_digit, EntryVariant::attack, 2, '9'});
       }),
       "entry_dialog_changed(2 2 2 57)", ""},
  };
  return table;
}

std::string read_file(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The operations Platform declares, in its header's order.
std::vector<std::string> declared_operations() {
  const std::string header = read_file(source_root / "src/runtime/platform.h");
  const std::size_t begin = header.find("class Platform {");
  const std::size_t end = header.find("\n};", begin);
  const std::string body = header.substr(begin, end - begin);
  const std::regex declaration(R"(virtual\s+[\w:]+\s+(\w+)\s*\()");
  std::vector<std::string> names;
  for (auto match = std::sregex_iterator(body.begin(), body.end(), declaration);
       match != std::sregex_iterator(); ++match) {
    names.push_back((*match)[1]);
  }
  return names;
}

TEST(PlatformDecorators, TheOperationsTriedAreEveryOperationOfPlatform) {
  std::vector<std::string> tried;
  for (const Operation& operation : operations()) tried.push_back(operation.name);
  const std::vector<std::string> declared = declared_operations();
  ASSERT_GT(declared.size(), 20u) << "the header's operations were not found";
  EXPECT_EQ(tried, declared) << "each operation of Platform needs its row in operations(), and "
                                "the forwarding base its forwarding";
}

// A decorator as the test makes it around an inner platform, with what it changes on purpose:
// operations it passes on with arguments or an answer of its own, and operations it answers
// itself without the inner platform.
struct DecoratorCase {
  std::string name;
  void (*around)(Platform& inner, const std::function<void(Platform&)>& use);
  std::set<std::string> rewritten;
  std::set<std::string> answered_itself;
};

void PrintTo(const DecoratorCase& decorator, std::ostream* out) { *out << decorator.name; }

class PlainForwarding final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
};

class SilentUndoListener final : public UndoListener {
 public:
  void taken_back(const UndoResult&) override {}
  void next_key() override {}
};

const DecoratorCase decorators[] = {
    {"ForwardingPlatform",
     [](Platform& inner, const std::function<void(Platform&)>& use) {
       PlainForwarding forwarding(inner);
       use(forwarding);
     },
     {},
     {}},
    // The tick handler goes in behind the tapped platform's own, which notes each tick first.
    {"TappedPlatform",
     [](Platform& inner, const std::function<void(Platform&)>& use) {
       TappedPlatform tapped(inner);
       use(tapped);
     },
     {"install_tick_handler"},
     {}},
    {"TappedPlatform_recording",
     [](Platform& inner, const std::function<void(Platform&)>& use) {
       InputRing ring(64);
       TappedPlatform tapped(inner);
       tapped.record_into(&ring, {});
       use(tapped);
     },
     {"install_tick_handler"},
     {}},
    // With the undo offered, the undo key's command is the journal's.
    {"TappedPlatform_undo",
     [](Platform& inner, const std::function<void(Platform&)>& use) {
       CommandJournal journal(RecordView{});
       SilentUndoListener listener;
       TappedPlatform tapped(inner);
       tapped.offer_undo(&journal, &listener);
       use(tapped);
     },
     {"install_tick_handler"},
     {"take_back_last_command"}},
    // The tick handler goes in behind the checking platform's own, which keeps each tick's writes.
    {"CheckingPlatform",
     [](Platform& inner, const std::function<void(Platform&)>& use) {
       fuzz::CheckingPlatform checking(inner);
       use(checking);
     },
     {"install_tick_handler"},
     {}},
};

class Decorator : public testing::TestWithParam<DecoratorCase> {};

TEST_P(Decorator, PassesOnEveryOperationItDoesNotChange) {
  const DecoratorCase& decorator = GetParam();
  for (const Operation& operation : operations()) {
    SCOPED_TRACE(operation.name);
    if (decorator.answered_itself.count(operation.name) != 0) continue;
    CallLog inner;
    std::string answer;
    decorator.around(inner, [&](Platform& platform) { answer = operation.call(platform); });
    std::vector<std::string> calls_of_the_operation;
    for (const std::string& note : inner.notes) {
      if (note.rfind(operation.name + "(", 0) == 0) calls_of_the_operation.push_back(note);
    }
    EXPECT_EQ(calls_of_the_operation.size(), 1u)
        << "the inner platform must receive the call once; it noted "
        << testing::PrintToString(inner.notes);
    if (calls_of_the_operation.size() != 1 || decorator.rewritten.count(operation.name) != 0) {
      continue;
    }
    EXPECT_EQ(calls_of_the_operation.front(), operation.noted);
    EXPECT_EQ(answer, operation.answer);
  }
}

INSTANTIATE_TEST_SUITE_P(PlatformDecorators, Decorator, testing::ValuesIn(decorators),
                         [](const testing::TestParamInfo<DecoratorCase>& param) {
                           return param.param.name;
                         });

// The classes of the tree that derive from Platform itself, and those that derive from the
// forwarding base.
std::map<std::string, std::vector<std::string>> platform_classes() {
  const std::regex derived(R"(class\s+(\w+)(?:\s+final)?\s*:\s*public\s+(?:\w+::)*(\w+)\s*\{)");
  std::map<std::string, std::vector<std::string>> by_base;
  for (const char* folder :
       {"src", "platform", "board", "tools", "testing", "tests", "bench", "fuzz"}) {
    for (auto entry = fs::recursive_directory_iterator(source_root / folder);
         entry != fs::recursive_directory_iterator(); ++entry) {
      const fs::path& path = entry->path();
      if (entry->is_directory() && path.filename() == "node_modules") {
        entry.disable_recursion_pending();
        continue;
      }
      if (!entry->is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) {
        continue;
      }
      const std::string text = read_file(path);
      for (auto match = std::sregex_iterator(text.begin(), text.end(), derived);
           match != std::sregex_iterator(); ++match) {
        by_base[(*match)[2]].push_back((*match)[1]);
      }
    }
  }
  for (auto& [base, classes] : by_base) std::sort(classes.begin(), classes.end());
  return by_base;
}

TEST(PlatformDecorators, EveryPlatformThatWrapsAnotherIsAForwardingOneTriedHere) {
  const std::map<std::string, std::vector<std::string>> classes = platform_classes();
  // Platforms of their own, which reach a machine, a simulation or a log and wrap none: a new
  // platform that passes calls on to another one derives from ForwardingPlatform instead.
  // (CallLog is this test's own.)
  const std::vector<std::string> own = {"CallLog",       "DosPlatform",  "ForwardingPlatform",
                                        "LinuxPlatform", "NullPlatform", "RecordingPlatform",
                                        "SimPlatform"};
  EXPECT_EQ(classes.count("Platform") != 0 ? classes.at("Platform") : std::vector<std::string>{},
            own);
  // The decorators: each is tried above, but TracingPlatform, which only DOS runs.
  const std::vector<std::string> forwarding = {"CheckingPlatform", "PlainForwarding",
                                               "TappedPlatform", "TracingPlatform"};
  EXPECT_EQ(classes.count("ForwardingPlatform") != 0 ? classes.at("ForwardingPlatform")
                                                     : std::vector<std::string>{},
            forwarding);
}

}  // namespace
}  // namespace sb
