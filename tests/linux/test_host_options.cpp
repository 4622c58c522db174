// The host's command line: what runs, what is refused, and what each option sets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/host_options.h"

namespace sb {
namespace {

std::vector<std::string_view> words(std::initializer_list<const char*> list) {
  return {list.begin(), list.end()};
}

struct Accepted {
  std::vector<std::string_view> args;
  std::string port;
  std::string speaker;
  bool show_board;
  std::string resume;  // empty: none
  std::string web_host;
  uint16_t web_port;
};

void PrintTo(const Accepted& row, std::ostream* out) {
  for (std::string_view arg : row.args) *out << arg << ' ';
}

class AcceptedCommandLine : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedCommandLine, SetsTheOptions) {
  const Accepted& c = GetParam();
  const ParsedCommandLine parsed = parse_host_options(c.args);
  ASSERT_EQ(parsed.action, HostAction::run) << parsed.failure;
  EXPECT_EQ(parsed.options.port.text, c.port);
  EXPECT_EQ(parsed.options.speaker, c.speaker);
  EXPECT_EQ(parsed.options.show_board, c.show_board);
  EXPECT_EQ(parsed.options.resume_file.value_or(""), c.resume);
  EXPECT_EQ(parsed.options.web.has_value(), !c.web_host.empty());
  if (parsed.options.web) {
    EXPECT_EQ(parsed.options.web->host, c.web_host);
    EXPECT_EQ(parsed.options.web->port, c.web_port);
  }
}

INSTANTIATE_TEST_SUITE_P(Options, AcceptedCommandLine,
                         testing::Values(Accepted{{}, "virtual", "auto", false, "", "", 0},
                                         Accepted{words({"--port", "ppdev:/dev/parport0"}),
                                                  "ppdev:/dev/parport0", "auto", false, "", "", 0},
                                         Accepted{words({"--port=io:0x378", "--speaker=none"}),
                                                  "io:0x378", "none", false, "", "", 0},
                                         Accepted{words({"--show-board", "--speaker", "bell"}),
                                                  "virtual", "bell", true, "", "", 0},
                                         // The last of a repeated option counts.
                                         Accepted{
                                             words({"--port", "io:0x278", "--port", "virtual"}),
                                             "virtual", "auto", false, "", "", 0}));

#if SB_HAS_WEB_VIEW && SB_HAS_RESUME
INSTANTIATE_TEST_SUITE_P(
    FeatureOptions, AcceptedCommandLine,
    testing::Values(
        Accepted{words({"--resume", "match.sb", "--web", "127.0.0.1:8080"}), "virtual", "auto",
                 false, "match.sb", "127.0.0.1", 8080},
        Accepted{words({"--web=[::1]:65535"}), "virtual", "auto", false, "", "::1", 65535},
        // Without an address the view stays on the loopback.
        Accepted{words({"--web", "8080"}), "virtual", "auto", false, "", "127.0.0.1", 8080},
        Accepted{words({"--web=:8081"}), "virtual", "auto", false, "", "127.0.0.1", 8081}));
#endif

struct Refused {
  std::vector<std::string_view> args;
  std::string error_part;  // a piece of the message that says what is wrong
};

void PrintTo(const Refused& row, std::ostream* out) {
  for (std::string_view arg : row.args) *out << arg << ' ';
}

class RefusedCommandLine : public testing::TestWithParam<Refused> {};

TEST_P(RefusedCommandLine, SaysWhatIsWrong) {
  const ParsedCommandLine parsed = parse_host_options(GetParam().args);
  EXPECT_EQ(parsed.action, HostAction::refuse);
  EXPECT_NE(parsed.failure.find(GetParam().error_part), std::string::npos) << parsed.failure;
}

INSTANTIATE_TEST_SUITE_P(
    Options, RefusedCommandLine,
    testing::Values(Refused{words({"--bogus"}), "unknown option '--bogus'"},
                    Refused{words({"-h"}), "unknown option '-h'"},
                    Refused{words({"countup"}), "unknown option 'countup'"},
                    Refused{words({"--port"}), "--port needs a value"},
                    Refused{words({"--port", "lpt1"}), "--port unknown port \"lpt1\""},
                    Refused{words({"--port", "ppdev:"}), "by its full path"},
                    Refused{words({"--port", "io:378"}), "not a plausible parallel port base"},
                    Refused{words({"--port", "io:0x"}), "must be a number"},
                    Refused{words({"--port", "io:0x12345"}), "not a plausible parallel port base"},
                    Refused{words({"--speaker", "beeper"}), "unknown speaker \"beeper\""},
                    Refused{words({"--resume="}), "--resume needs a file name"},
                    Refused{words({"--web", ":"}), "--web needs ADDRESS:PORT"},
                    Refused{words({"--web", "80a"}), "--web needs ADDRESS:PORT"},
                    Refused{words({"--web", "localhost:0"}), "--web needs ADDRESS:PORT"},
                    Refused{words({"--web", "localhost:65536"}), "--web needs ADDRESS:PORT"},
                    Refused{words({"--web", "::1:80"}), "--web needs ADDRESS:PORT"},
                    Refused{words({"--show-board=yes"}), "unknown option"},
                    Refused{words({"--record"}), "--record needs a value"},
                    Refused{words({"--record="}), "--record needs a file name"},
                    Refused{words({"--undo=yes"}), "unknown option"}));

#if SB_HAS_WEB_VIEW
TEST(HostCommandLine, TeamNamesGoToThePageOfTheWebView) {
  const ParsedCommandLine parsed = parse_host_options(
      words({"--web", "8080", "--home-name", "Kecskeméti TE", "--guest-name=Újpest"}));
  ASSERT_EQ(parsed.action, HostAction::run) << parsed.failure;
  EXPECT_EQ(parsed.options.home_name, "Kecskeméti TE");
  EXPECT_EQ(parsed.options.guest_name, "Újpest");
  EXPECT_TRUE(parse_host_options(words({"--web", "8080"})).options.home_name.empty());
}

// Names go into JSON and onto a page: only printable UTF-8 of a length a screen can show.
INSTANTIATE_TEST_SUITE_P(
    TeamNames, RefusedCommandLine,
    testing::Values(Refused{words({"--home-name", "Hawks"}), "go with --web"},
                    Refused{words({"--web", "8080", "--home-name="}), "--home-name needs a name"},
                    Refused{words({"--web", "8080", "--guest-name", "a\tb"}), "control character"},
                    Refused{words({"--web", "8080", "--guest-name",
                                   "a\xC2\x85"
                                   "b"}),
                            "control character"},
                    Refused{words({"--web", "8080", "--home-name", "bad \xC3("}), "not UTF-8"},
                    Refused{words({"--web", "8080", "--home-name", "\xED\xA0\x80"}), "not UTF-8"},
                    Refused{words({"--web", "8080", "--home-name", "\xC0\xAF"}), "not UTF-8"},
                    Refused{words({"--web", "8080", "--home-name", " Hawks"}), "blank"},
                    Refused{words({"--web", "8080", "--home-name",
                                   "123456789012345678901234567890123"}),
                            "33 characters long"}));

TEST(HostCommandLine, ANameOfThirtyTwoCharactersIsTaken) {
  const ParsedCommandLine parsed = parse_host_options(
      words({"--web", "8080", "--home-name", "ÁÉÍÓÖŐÚÜŰáéíóöőúüű0123456789abcd"}));
  EXPECT_EQ(parsed.action, HostAction::run) << parsed.failure;
}
#endif

TEST(HostCommandLine, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(parse_host_options(words({"--help", "--bogus"})).action, HostAction::help);
  EXPECT_EQ(parse_host_options(words({"--version", "--port", "lpt1"})).action, HostAction::version);
  // An error before them is still an error.
  EXPECT_EQ(parse_host_options(words({"--bogus", "--help"})).action, HostAction::refuse);
}

TEST(HostCommandLine, HoldsTheProcessorsAwakeOnlyWhenAsked) {
  EXPECT_FALSE(parse_host_options({}).options.hold_cpu_latency);
  const ParsedCommandLine parsed =
      parse_host_options(words({"--hold-cpu-latency", "--show-board"}));
  ASSERT_EQ(parsed.action, HostAction::run) << parsed.failure;
  EXPECT_TRUE(parsed.options.hold_cpu_latency);
  EXPECT_EQ(parse_host_options(words({"--hold-cpu-latency=1"})).action, HostAction::refuse);
}

TEST(HostCommandLine, RecordsAndOffersTheUndoOnlyWhenAsked) {
  const ParsedCommandLine none = parse_host_options({});
  EXPECT_FALSE(none.options.record_file.has_value());
  EXPECT_FALSE(none.options.undo);
  const ParsedCommandLine both = parse_host_options(words({"--record=court1.rec", "--undo"}));
  ASSERT_EQ(both.action, HostAction::run) << both.failure;
  EXPECT_EQ(both.options.record_file.value_or(""), "court1.rec");
  EXPECT_TRUE(both.options.undo);
}

TEST(HostCommandLine, UsageNamesTheProgramAndEveryOptionOfTheBuild) {
  const std::string usage = host_usage("countup-console", "count-up clock");
  for (const char* part :
       {"Usage: countup-console", "count-up clock", "--port", "--speaker", "--show-board",
        "--hold-cpu-latency", "--record", "--undo", "--help", "--version"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(usage.find("--resume") != std::string::npos, SB_HAS_RESUME == 1);
  EXPECT_EQ(usage.find("--web") != std::string::npos, SB_HAS_WEB_VIEW == 1);
  EXPECT_EQ(usage.find("--feed") != std::string::npos, SB_HAS_FEED == 1);
}

// An option of a feature built out is refused for what it is, not as a bad value.
TEST(HostCommandLine, AnOptionOfAFeatureBuiltOutIsRefused) {
  struct Feature {
    bool built;
    std::vector<std::string_view> args;
    const char* refusal;
  };
  const Feature features[] = {
      {SB_HAS_RESUME == 1, words({"--resume", "m"}), "this build has no match file"},
      {SB_HAS_WEB_VIEW == 1, words({"--web", "8080"}), "this build has no web view"},
      {SB_HAS_FEED == 1, words({"--log", "events"}), "this build has no match feed"},
  };
  for (const Feature& feature : features) {
    const ParsedCommandLine parsed = parse_host_options(feature.args);
    if (feature.built) {
      EXPECT_EQ(parsed.action, HostAction::run) << feature.args.front() << ": " << parsed.failure;
    } else {
      EXPECT_EQ(parsed.action, HostAction::refuse) << feature.args.front();
      EXPECT_NE(parsed.failure.find(feature.refusal), std::string::npos) << parsed.failure;
    }
  }
}

}  // namespace
}  // namespace sb
