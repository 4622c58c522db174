#include "web/web_documents.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "board/face_text.h"

namespace sb::web {
namespace {

using nlohmann::json;

// The number of bytes given becomes the number of positions, and they fill displayed from its
// start, so the list must not be longer than that array. One version number serves for
// latched_frames too.
TickSnapshot snapshot_with(std::initializer_list<uint8_t> displayed, uint64_t version = 7) {
  TickSnapshot snapshot;
  snapshot.version = version;
  snapshot.latched_frames = version;
  snapshot.positions = static_cast<uint8_t>(displayed.size());
  std::copy(displayed.begin(), displayed.end(), snapshot.displayed.begin());
  return snapshot;
}

// The letters lit by a segment byte, with the board's wiring: bit 0 a, 1 c, 2 e, 3 g, 4 b, 5 d,
// 6 the point, 7 f.
struct LitCase {
  uint8_t segments;
  const char* lit;
};

TEST(WebDocuments, LitSegmentsFollowTheBoardWiring) {
  // The single-bit rows pin each bit to its letter; the others check combinations. 0xB7 has bits
  // 0, 1, 2, 4, 5 and 7 set, which are a, c, e, b, d and f, and is expected as "abcdef": letters
  // come in alphabetical order, not bit order, with the point last.
  const LitCase cases[] = {
      {0xB7, "abcdef"}, {0x12, "bc"}, {0xFF, "abcdefg."}, {0x00, ""},   {0x40, "."},
      {0x01, "a"},      {0x02, "c"},  {0x04, "e"},        {0x08, "g"},  {0x10, "b"},
      {0x20, "d"},      {0x80, "f"},  {0x9E, "bcefg"},    {0x0C, "eg"},
  };
  for (const LitCase& c : cases) {
    const ProgramFacts facts{"lamp-test", 1, {}};
    const json board = json::parse(board_document(facts, snapshot_with({c.segments})));
    EXPECT_EQ(board["lit"][0], c.lit) << int{c.segments};
    EXPECT_EQ(board["displayed"][0], c.segments);
    // The wording must be that of describe_segments, so that the document and the board code name
    // a pattern alike.
    EXPECT_EQ(board["shows"][0], describe_segments(c.segments)) << int{c.segments};
  }
}

TEST(WebDocuments, BoardHasOneEntryPerPositionOfTheProgram) {
  for (uint8_t positions : {uint8_t{12}, uint8_t{11}}) {
    const ProgramFacts facts{"board", positions, {}};
    TickSnapshot snapshot;  // before the first tick: every position dark
    // The snapshot's own positions is left unset here; the expected lengths are those in the
    // facts.
    const json board = json::parse(board_document(facts, snapshot));
    EXPECT_EQ(board["positions"], positions);
    EXPECT_EQ(board["displayed"].size(), positions);
    EXPECT_EQ(board["shows"].size(), positions);
    EXPECT_EQ(board["lit"].size(), positions);
    EXPECT_FALSE(board["layout"].empty());
    EXPECT_EQ(board["version"], 0);
  }
}

TEST(WebDocuments, MatchNamesEachFieldWithItsValue) {
  const ProgramFacts facts{"countup-console", 12, {"minutes", "seconds", "home_score"}};
  TickSnapshot snapshot;
  snapshot.version = 3;
  snapshot.field_count = 3;
  snapshot.fields[0] = 12;
  snapshot.fields[1] = 34;
  // A negative value must come through with its sign.
  snapshot.fields[2] = -1;
  const json match = json::parse(match_document(facts, snapshot));
  EXPECT_EQ(match["program"], "countup-console");
  EXPECT_EQ(match["version"], 3);
  // Compares the whole object, so an extra field fails as well as a missing or wrong one.
  EXPECT_EQ(match["fields"], json({{"minutes", 12}, {"seconds", 34}, {"home_score", -1}}));
}

TEST(WebDocuments, FieldsNotYetPublishedAreNull) {
  const ProgramFacts facts{"countup-console", 12, {"minutes", "seconds"}};
  TickSnapshot snapshot;
  // Two names but only one value published: index 1 is not below the count, so seconds must be
  // null and not whatever its slot holds.
  snapshot.field_count = 1;
  snapshot.fields[0] = 5;
  const json match = json::parse(match_document(facts, snapshot));
  EXPECT_EQ(match["fields"]["minutes"], 5);
  EXPECT_TRUE(match["fields"]["seconds"].is_null());
}

// A failed save of the match file shows in the document at once, and is null while saves work.
TEST(WebDocuments, MatchSaysWhyItIsNotSavedAndNullWhileItIs) {
  std::string problem;
  ProgramFacts facts{"countup-console", 12, {"minutes"}};
  // Captures problem by reference, so each document rendered below must ask again to see the
  // change; an answer kept from the first call would fail. An empty string means there is no
  // problem.
  facts.save_problem = [&problem] { return problem; };
  EXPECT_TRUE(json::parse(match_document(facts, TickSnapshot{}))["save_problem"].is_null());
  problem = "match not saved: cannot write m.tmp: No space left on device";
  EXPECT_EQ(json::parse(match_document(facts, TickSnapshot{}))["save_problem"], problem);
  problem.clear();
  EXPECT_TRUE(json::parse(match_document(facts, TickSnapshot{}))["save_problem"].is_null());

  const ProgramFacts without_file{"countup-console", 12, {"minutes"}};
  // With no save_problem function set the value must also be null, so rendering has to cope with
  // its absence.
  EXPECT_TRUE(json::parse(match_document(without_file, TickSnapshot{}))["save_problem"].is_null());
}

TEST(WebDocuments, TextIsEscapedIntoValidJson) {
  // Holds a quote, a backslash, a newline and a control byte. Left raw, they would make
  // json::parse throw or give back a different name.
  const ProgramFacts facts{"odd \"name\"\\\n\x01", 11, {"a\"b"}};
  const json board = json::parse(board_document(facts, snapshot_with({0xB7})));
  EXPECT_EQ(board["program"], facts.program);
  const json match = json::parse(match_document(facts, TickSnapshot{}));
  EXPECT_TRUE(match["fields"].contains("a\"b"));
}

// The teams' names given to the host reach the page's board and the match document, escaped;
// one not given is null.
TEST(WebDocuments, TeamNamesAreInTheBoardAndTheMatchNullWhereNoneIsGiven) {
  ProgramFacts facts{"countup-console", 12, {"minutes"}};
  facts.teams = {"Kecskeméti \"KTE\" </script>", ""};
  for (const std::string& text :
       {board_document(facts, snapshot_with({0xB7})), match_document(facts, TickSnapshot{})}) {
    const json document = json::parse(text);
    EXPECT_EQ(document["teams"]["home"], facts.teams.home);
    EXPECT_TRUE(document["teams"]["guest"].is_null());
  }
  // Searches for only the letters before the accented one, so that the name would be found even if
  // that letter were written as an escape.
  EXPECT_EQ(frame_event(facts, snapshot_with({0xB7})).find("Kecskem"), std::string::npos)
      << "the names are fixed: the frames do not carry them";
}

// The countdown's attack clock has no position on the board: the page gets it from the record,
// on every frame; a record without it gives the page no fields.
TEST(WebDocuments, ThePageFieldsOfTheRecordRideWithEveryFrame) {
  const ProgramFacts countdown{"countdown-console", 12, {"minutes", "attack_seconds", "period"}};
  TickSnapshot snapshot = snapshot_with({0xB7});
  snapshot.field_count = 3;
  // Index 1 matches attack_seconds, the second name. Minutes and period are also within the count
  // of 3 but must stay out of page_fields.
  snapshot.fields[1] = 24;
  const std::string event = frame_event(countdown, snapshot);
  for (const std::string& text :
       {board_document(countdown, snapshot), event.substr(event.find("data: ") + 6)}) {
    EXPECT_EQ(json::parse(text)["page_fields"], json({{"attack_seconds", 24}}));
  }
  // The program has the field but this snapshot holds no value for it: the key stays, with null.
  EXPECT_TRUE(
      json::parse(board_document(countdown, TickSnapshot{}))["page_fields"]["attack_seconds"]
          .is_null());
  const ProgramFacts countup{"countup-console", 12, {"minutes", "period"}};
  // The same snapshot under a program without attack_seconds gives an empty object, not a null
  // entry.
  EXPECT_EQ(json::parse(board_document(countup, snapshot))["page_fields"], json::object());
}

// What the clock's two pairs mean rides with the board and every frame, and in the match
// document the venue's feed publishes; null where the positions are no clock.
TEST(WebDocuments, TheClocksMeaningRidesWithTheBoardEveryFrameAndTheMatch) {
  struct ClockCase {
    ClockReading reading;
    json shows;
  };
  const ClockCase cases[] = {
      {ClockReading::minutes_seconds, "minutes_seconds"},
      {ClockReading::seconds_hundredths, "seconds_hundredths"},
      {ClockReading::time_of_day, "time_of_day"},
      {ClockReading::none, nullptr},
  };
  const ProgramFacts facts{"countdown-console", 12, {"minutes"}};
  for (const ClockCase& c : cases) {
    TickSnapshot snapshot = snapshot_with({0xB7});
    snapshot.clock = c.reading;
    const std::string event = frame_event(facts, snapshot);
    for (const std::string& text :
         {board_document(facts, snapshot), event.substr(event.find("data: ") + 6),
          match_document(facts, snapshot)}) {
      const json document = json::parse(text);
      ASSERT_TRUE(document.contains("clock_shows")) << text;
      EXPECT_EQ(document["clock_shows"], c.shows) << text;
    }
  }
}

TEST(WebDocuments, FrameEventIsOneServerSentEventWithTheVersionAsId) {
  const ProgramFacts facts{"lamp-test", 11, {}};
  // 0xBF sets all bits but 6, the point, so each of the eleven positions shows "8".
  TickSnapshot snapshot =
      snapshot_with({0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, 42);
  snapshot.ended = true;
  const std::string event = frame_event(facts, snapshot);
  const std::string head = "id: 42\ndata: ";
  // Searching backwards from offset 0 can match only at the very start, so this tests for a
  // prefix.
  ASSERT_EQ(event.rfind(head, 0), 0u) << event;
  ASSERT_GE(event.size(), head.size() + 2);
  EXPECT_EQ(event.substr(event.size() - 2), "\n\n");
  // Drops the head and the two closing newlines, leaving just the JSON; a newline left inside it
  // would break the event apart.
  const std::string data = event.substr(head.size(), event.size() - head.size() - 2);
  EXPECT_EQ(data.find('\n'), std::string::npos) << "an event's data must stay on one line";
  const json frame = json::parse(data);
  EXPECT_EQ(frame["version"], 42);
  EXPECT_EQ(frame["ended"], true);
  EXPECT_EQ(frame["shows"], json(std::vector<std::string>(11, "8")));
  // The layout belongs to the board document, as checked above, and is not repeated in frames.
  EXPECT_FALSE(frame.contains("layout"));
}

}  // namespace
}  // namespace sb::web
