// Choosing the speaker: "auto" takes the first back end that opens, a name takes exactly that
// one, and the bell rings once per tone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speakers/speaker.h"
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

 private:
  std::string name_;
  std::string& sounded_;
};

struct ChoiceCase {
  const char* name;
  const char* choice;
  std::vector<std::string> failing;  // back ends that refuse to open
  std::string chosen;                // empty when the choice must fail
  std::vector<std::string> tried;
  std::vector<std::string> message_parts;
};

void PrintTo(const ChoiceCase& row, std::ostream* out) { *out << row.name; }

class SpeakerChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SpeakerChoice, OpensTheRightBackEnd) {
  const ChoiceCase& c = GetParam();
  std::vector<std::string> tried;
  std::string sounded;
  std::vector<SpeakerBackend> backends;
  for (const char* name : {"pcspkr", "alsa", "bell", "none"}) {
    backends.push_back({name,
                        [&, name]() -> OpenedSpeaker {
                          tried.emplace_back(name);
                          for (const std::string& failing : c.failing) {
                            if (failing == name) {
                              return OpenedSpeaker::failed(std::string(name) + " broken");
                            }
                          }
                          return OpenedSpeaker(std::make_unique<NamedSpeaker>(name, sounded));
                        },
                        std::string_view(name) != "none"});
  }
  OpenedSpeaker opened = choose_speaker(c.choice, backends);
  EXPECT_EQ(tried, c.tried);
  if (c.chosen.empty()) {
    EXPECT_FALSE(opened.ok());
    for (const std::string& part : c.message_parts) EXPECT_THAT(opened.failure(), HasSubstr(part));
  } else {
    ASSERT_TRUE(opened.ok()) << opened.failure();
    opened.value()->tone_on(440);
    EXPECT_EQ(sounded, c.chosen);
  }
}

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

struct BellCase {
  const char* name;
  std::vector<bool> calls;  // true: tone_on, false: tone_off
  int rings;
};

void PrintTo(const BellCase& row, std::ostream* out) { *out << row.name; }

class CountedBell : public ::testing::TestWithParam<BellCase> {};

TEST_P(CountedBell, RingsOncePerToneOn) {
  int rings = 0;
  OpenedSpeaker opened = open_speaker("bell", [&rings] { ++rings; });
  ASSERT_TRUE(opened.ok()) << opened.failure();
  for (const bool on : GetParam().calls) {
    if (on) {
      opened.value()->tone_on(440);
    } else {
      opened.value()->tone_off();
    }
  }
  EXPECT_EQ(rings, GetParam().rings);
}

INSTANTIATE_TEST_SUITE_P(Sequences, CountedBell,
                         ::testing::Values(BellCase{"no_tone", {}, 0},
                                           BellCase{"one_beep", {true, false}, 1},
                                           BellCase{"two_beeps", {true, false, true, false}, 2},
                                           BellCase{"offs_only", {false, false}, 0}),
                         [](const ::testing::TestParamInfo<BellCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(OpenSpeaker, TheNamesOfferedAreTheBackEndsThere) {
  const OpenedSpeaker opened = open_speaker("beeper", [] {});
  EXPECT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr("choose auto, pcspkr, alsa, bell or none"));
}

TEST(OpenSpeaker, ABellWithoutARingIsRefused) {
  const OpenedSpeaker opened = open_speaker("bell", {});
  EXPECT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr("bell"));
}

}  // namespace
}  // namespace sb
