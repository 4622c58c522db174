// The feed of a real program, run in a tmux pane against a real Mosquitto: the retained state
// names the teams the host was given (null for a name not given), as the audience view's
// /match.json does, with or without the web view.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "broker_fixture.h"
#include "program_runs.h"

namespace sb::tmux {
namespace {

using namespace std::chrono_literals;

struct TeamsCase {
  const char* what;
  std::string names;  // the host's options
  std::optional<std::string> home;
  std::optional<std::string> guest;
};

void PrintTo(const TeamsCase& row, std::ostream* out) { *out << row.what; }

nlohmann::json json_or_null(const std::optional<std::string>& name) {
  return name ? nlohmann::json(*name) : nlohmann::json(nullptr);
}

class FeedOfAProgram : public testing::TestWithParam<TeamsCase> {};

TEST_P(FeedOfAProgram, TheRetainedStateNamesTheTeams) {
  const TeamsCase& c = GetParam();
  test::Broker broker;
  ASSERT_TRUE(broker.start()) << broker.log();
  Session session(80, 40);
  const std::string feed = "mqtt://127.0.0.1:" + std::to_string(broker.port()) + "/venue/court1";
  ProgramRun run(session, "countup-console",
                 {"--speaker none --feed " + feed + " " + c.names, false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for([](const Screen& s) { return contains(s, "KVARDEL"); }, screen))
      << testing::PrintToString(screen);
  session.press({"a", "F1"});

  // A subscriber that comes after the point gets the state the broker retained.
  const auto scored = [](const test::Received& m) {
    return m.retained && nlohmann::json::parse(m.payload)["fields"]["home_score"] == 1;
  };
  std::optional<nlohmann::json> state;
  for (int attempt = 0; attempt < 50 && !state; ++attempt) {
    test::Subscriber late(broker.port(), "venue/court1/state");
    if (late.wait_for(scored, 200ms)) {
      for (const test::Received& m : late.messages()) {
        if (scored(m)) state = nlohmann::json::parse(m.payload);
      }
    }
  }
  ASSERT_TRUE(state.has_value()) << broker.log();
  EXPECT_EQ((*state)["teams"]["home"], json_or_null(c.home)) << state->dump();
  EXPECT_EQ((*state)["teams"]["guest"], json_or_null(c.guest)) << state->dump();
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

INSTANTIATE_TEST_SUITE_P(
    Teams, FeedOfAProgram,
    testing::Values(
        TeamsCase{"both names, no web view", "--home-name 'Kecskeméti TE' --guest-name=Újpest",
                  "Kecskeméti TE", "Újpest"},
        TeamsCase{"the home team's name only", "--home-name Hawks", "Hawks", std::nullopt},
        TeamsCase{"no names", "", std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<TeamsCase>& param_info) {
      std::string name = param_info.param.what;
      for (char& c : name) c = (c == ' ' || c == ',' || c == '\'') ? '_' : c;
      return name;
    });

// A credentials file refused: told once, in one wording, on the notice line; not a second time
// in other words among the notes. The secret is never shown.
TEST(FeedOfAProgram, ARefusedCredentialsFileIsToldOnceInOneWording) {
  Session session(80, 40);
  const std::string credentials = session.folder() + "/court.credentials";
  {
    std::ofstream file(credentials);
    file << "username court1\npassword hunter2\n";
  }
  chmod(credentials.c_str(), 0644);  // open to others: refused
  ProgramRun run(
      session, "countup-console",
      {"--speaker none --feed mqtt://127.0.0.1:9/venue/court1 --feed-credentials " + credentials,
       false, ""});
  Screen screen;
  ASSERT_TRUE(session.wait_for(
      [](const Screen& s) { return contains(s, "KVARDEL") && contains(s, "feed off"); }, screen))
      << testing::PrintToString(screen);
  // The rows below the console, as one text: the notice line wraps onto the next row.
  std::string below;
  const Screen rows = session.capture();
  for (std::size_t row = 25; row < rows.size(); ++row) below += rows[row] + " ";
  while (below.find("  ") != std::string::npos) below.erase(below.find("  "), 1);
  EXPECT_NE(below.find("chmod 600"), std::string::npos) << below;
  std::size_t told = 0;
  for (std::size_t at = 0; (at = below.find("credentials file", at)) != std::string::npos; ++at) {
    ++told;
  }
  EXPECT_EQ(told, 1u) << below;
  EXPECT_FALSE(contains(session.capture_joined(), "hunter2"));
  session.press({"x"});
  EXPECT_EQ(run.wait_exit_status(screen), 0) << testing::PrintToString(screen);
}

}  // namespace
}  // namespace sb::tmux
