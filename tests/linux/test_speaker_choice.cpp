// Choosing the speaker: "auto" takes the first back end that opens, a name takes exactly that
// one, and the bell rings once for a short tone and twice for a long one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "speakers/speaker.h"
#include "speakers/speaker_bell.h"
#include "speakers/speaker_choice.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

// A back end that opens or fails as told and whose speaker reports its name on tone_on.
class NamedSpeaker final : public Speaker {
 public:
  NamedSpeaker(std::string name, std::string& sounded)
      : name_(std::move(name)), sounded_(sounded) {}
  void tone_on(uint16_t) override { sounded_ = name_; }
  void tone_off() override {}
  std::string description() const override { return name_; }

 private:
  std::string name_;
  std::string& sounded_;
};

// The fields are filled by position in the table below, so a new field or another order means
// changing every row.
struct ChoiceCase {
  const char* name;
  const char* choice;
  std::vector<std::string> failing;  // back ends that refuse to open
  std::string chosen;                // empty when the choice must fail
  // The back ends whose open function ran, in order, with those that failed among them.
  std::vector<std::string> tried;
  // Looked for in the failure text, and so read only when chosen is empty.
  std::vector<std::string> message_parts;
};

void PrintTo(const ChoiceCase& row, std::ostream* out) { *out << row.name; }

class SpeakerChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SpeakerChoice, OpensTheRightBackEnd) {
  const ChoiceCase& c = GetParam();
  std::vector<std::string> tried;
  std::string sounded;
  std::vector<SpeakerBackend> backends;
  // The order of this list is the order in which auto is expected to try.
  for (const char* name : {"pcspkr", "alsa", "bell", "none"}) {
    // The open function takes name by value, because the loop variable changes with each round,
    // and the rest by reference, which holds as it is called only inside this test. The last field
    // is false for none alone: the row where the other three fail expects auto to give up without
    // trying none.
    backends.push_back({name,
                        [&, name]() -> OpenedSpeaker {
                          // Noted before the failure check, so that a back end that refuses still
                          // shows up in the trail.
                          tried.emplace_back(name);
                          for (const std::string& failing : c.failing) {
                            if (failing == name) {
                              // The message carries the back end's name, so a row can check that
                              // every failed attempt is reported: with three failures it looks for
                              // all of "pcspkr broken", "alsa broken" and "bell broken".
                              return OpenedSpeaker::failed(std::string(name) + " broken");
                            }
                          }
                          return OpenedSpeaker(std::make_unique<NamedSpeaker>(name, sounded));
                        },
                        std::string_view(name) != "none"});
  }
  OpenedSpeaker opened = choose_speaker(c.choice, backends);
  // Compares the whole list, so an extra attempt after a success fails the test, as does a
  // different order.
  EXPECT_EQ(tried, c.tried);
  if (c.chosen.empty()) {
    EXPECT_FALSE(opened.ok());
    for (const std::string& part : c.message_parts) EXPECT_THAT(opened.failure(), HasSubstr(part));
  } else {
    // An ASSERT, not an EXPECT, since the lines after it use the speaker, which a failed opening
    // does not have.
    ASSERT_TRUE(opened.ok()) << opened.failure();
    opened.value()->tone_on(440);
    EXPECT_EQ(sounded, c.chosen);
  }
}

// An unknown name, as in "ALSA" or the empty one, must be refused before anything is opened: the
// tried list is empty, and the message lists the names to choose from.
INSTANTIATE_TEST_SUITE_P(
    Choices, SpeakerChoice,
    ::testing::Values(
        ChoiceCase{"auto_takes_the_first", "auto", {}, "pcspkr", {"pcspkr"}, {}},
        ChoiceCase{
            "auto_passes_a_failing_pcspkr", "auto", {"pcspkr"}, "alsa", {"pcspkr", "alsa"}, {}},
        ChoiceCase{"auto_falls_back_to_the_bell",
                   "auto",
                   {"pcspkr", "alsa"},
                   "bell",
                   {"pcspkr", "alsa", "bell"},
                   {}},
        ChoiceCase{"auto_with_nothing_working",
                   "auto",
                   {"pcspkr", "alsa", "bell"},
                   "",
                   {"pcspkr", "alsa", "bell"},
                   {"pcspkr broken", "alsa broken", "bell broken"}},
        ChoiceCase{"alsa_by_name", "alsa", {}, "alsa", {"alsa"}, {}},
        ChoiceCase{"none_by_name", "none", {}, "none", {"none"}, {}},
        ChoiceCase{"a_named_failure", "bell", {"bell"}, "", {"bell"}, {"bell broken"}},
        ChoiceCase{"names_are_case_sensitive",
                   "ALSA",
                   {},
                   "",
                   {},
                   {"\"ALSA\"", "auto, pcspkr, alsa, bell or none"}},
        ChoiceCase{
            "empty_name", "", {}, "", {}, {"unknown speaker", "auto, pcspkr, alsa, bell or none"}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& param_info) {
      return std::string(param_info.param.name);
    });

// One call on the speaker: a tone switched on, or off, at a time in milliseconds.
struct ToneCall {
  bool on;
  int at_ms;
};

struct BellCase {
  const char* name;
  std::vector<ToneCall> calls;
  int rings;
};

void PrintTo(const BellCase& row, std::ostream* out) { *out << row.name; }

class CountedBell : public ::testing::TestWithParam<BellCase> {};

// A short beep (100 ms) rings once and a long one (200 ms) twice, so that a refused start (long,
// then short) rings three times and a start once.
TEST_P(CountedBell, RingsOnceForAShortToneAndTwiceForALongOne) {
  int rings = 0;
  std::chrono::steady_clock::time_point now{};
  OpenedSpeaker opened = open_bell_speaker([&rings] { ++rings; }, [&now] { return now; });
  ASSERT_TRUE(opened.ok()) << opened.failure();
  for (const ToneCall& call : GetParam().calls) {
    now = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(call.at_ms);
    if (call.on) {
      opened.value()->tone_on(440);
    } else {
      opened.value()->tone_off();
    }
  }
  EXPECT_EQ(rings, GetParam().rings);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, CountedBell,
    ::testing::Values(
        BellCase{"no_tone", {}, 0}, BellCase{"short_beep", {{true, 0}, {false, 100}}, 1},
        BellCase{"long_beep", {{true, 0}, {false, 200}}, 2},
        BellCase{"refused_start", {{true, 0}, {false, 200}, {true, 200}, {false, 300}}, 3},
        BellCase{"two_short_beeps", {{true, 0}, {false, 100}, {true, 100}, {false, 200}}, 2},
        BellCase{"a_late_short_beep_is_still_short", {{true, 0}, {false, 140}}, 1},
        BellCase{"on_twice_is_one_tone", {{true, 0}, {true, 50}, {false, 100}}, 1},
        BellCase{"offs_only", {{false, 0}, {false, 10}}, 0}),
    [](const ::testing::TestParamInfo<BellCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(OpenSpeaker, TheNamesOfferedAreTheBackEndsThere) {
  const OpenedSpeaker opened = open_speaker("beeper", [] {});
  EXPECT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr("choose auto, pcspkr, alsa, bell or none"));
}

// The bell has to be refused when it is opened, not at its first tone.
TEST(OpenSpeaker, ABellWithoutARingIsRefused) {
  const OpenedSpeaker opened = open_speaker("bell", {});
  EXPECT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr("bell"));
}

}  // namespace
}  // namespace sb
