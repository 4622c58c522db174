#include "resume/record_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "resume_fixtures.h"

namespace sb {
namespace {

using testing::fake_fields;
using testing::fake_program;

SavedMatch checked_match() {
  return {fake_program,
          false,
          {{"home_score", 5},
           {"minutes", 7},
           {"played_seconds", 30},
           {"running", 1},
           {"attack_running", 0},
           {"prev_hundredths", 99}}};
}

TEST(RecordCheck, GivesTheValuesInTheRecordsFieldOrder) {
  SavedMatch match = checked_match();
  std::swap(match.fields[0], match.fields[4]);  // the file's order does not matter
  const CheckedValues checked = check_saved_match(match, fake_program, fake_fields);
  EXPECT_EQ(checked.error, "");
  EXPECT_EQ(checked.values, (std::vector<int32_t>{5, 7, 30, 1, 0, 99}));
}

TEST(RecordCheck, AcceptsBothEndsOfEveryRange) {
  for (const RecordField& field : fake_fields) {
    for (int32_t value : {field.min, field.max}) {
      SavedMatch match = checked_match();
      for (SavedField& saved : match.fields) {
        if (saved.name == field.name) saved.value = value;
      }
      EXPECT_EQ(check_saved_match(match, fake_program, fake_fields).error, "")
          << field.name << ' ' << value;
    }
  }
}

struct MismatchCase {
  const char* what;
  void (*damage)(SavedMatch&);
  const char* reason;
};

TEST(RecordCheck, RefusesAMatchThatDoesNotFit) {
  const MismatchCase cases[] = {
      {"another program", [](SavedMatch& m) { m.program = "countup-console"; },
       "of countup-console, not of fake-console"},
      {"unknown field",
       [](SavedMatch& m) {
         m.fields.push_back({"horn_ticks", 0});
       },
       "unknown field horn_ticks"},
      {"field twice",
       [](SavedMatch& m) {
         m.fields.push_back({"minutes", 3});
       },
       "field minutes twice"},
      {"field missing", [](SavedMatch& m) { m.fields.erase(m.fields.begin() + 2); },
       "field played_seconds is missing"},
      {"below the range", [](SavedMatch& m) { m.fields[1].value = -6; },
       "field minutes holds -6, outside -5..30"},
      {"above the range", [](SavedMatch& m) { m.fields[0].value = 200; },
       "field home_score holds 200, outside 0..199"},
      {"flag above 1", [](SavedMatch& m) { m.fields[3].value = 2; }, "field running holds 2"},
  };
  for (const MismatchCase& c : cases) {
    SavedMatch match = checked_match();
    c.damage(match);
    const CheckedValues checked = check_saved_match(match, fake_program, fake_fields);
    EXPECT_THAT(checked.error, ::testing::HasSubstr(c.reason)) << c.what;
    EXPECT_TRUE(checked.values.empty()) << c.what;
  }
}

}  // namespace
}  // namespace sb
