// The host's command line: what runs, what is refused, and what each option sets; the host's own
// options and those of every feature in the host's feature table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/feed_options.h"
#include "host/feature_table.h"
#include "log/log_options.h"
#include "options/host_options.h"
#include "record/record_options.h"
#include "resume/resume_options.h"
#include "web/web_options.h"

namespace sb {
namespace {

std::vector<std::string_view> words(std::initializer_list<const char*> list) {
  return {list.begin(), list.end()};
}

ParsedCommandLine parse_host_options(const std::vector<std::string_view>& args) {
  return sb::parse_host_options(args, host_feature_table());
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
#if SB_HAS_WEB_VIEW && SB_HAS_RESUME
  EXPECT_EQ(parsed.options.of<ResumeOptions>().file.value_or(""), c.resume);
  const std::optional<WebAddress>& web = parsed.options.of<WebOptions>().address;
  EXPECT_EQ(web.has_value(), !c.web_host.empty());
  if (web) {
    EXPECT_EQ(web->host, c.web_host);
    EXPECT_EQ(web->port, c.web_port);
  }
#endif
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

#if SB_HAS_RESUME
// --reopen belongs to the match file: with --resume it asks to go on with the match ended with
// "x", alone it is refused.
TEST(HostCommandLine, ReopenGoesWithResumeOnly) {
  ParsedCommandLine parsed = parse_host_options(words({"--reopen", "--resume", "court1.match"}));
  ASSERT_EQ(parsed.action, HostAction::run) << parsed.failure;
  EXPECT_TRUE(parsed.options.of<ResumeOptions>().reopen);
  EXPECT_EQ(parsed.options.of<ResumeOptions>().file.value_or(""), "court1.match");
  EXPECT_FALSE(parse_host_options(words({"--resume", "m"})).options.of<ResumeOptions>().reopen);

  parsed = parse_host_options(words({"--reopen"}));
  EXPECT_EQ(parsed.action, HostAction::refuse);
  EXPECT_NE(parsed.failure.find("--reopen needs --resume FILE"), std::string::npos)
      << parsed.failure;
  EXPECT_EQ(parse_host_options(words({"--reopen=yes", "--resume", "m"})).action,
            HostAction::refuse);
}
#endif

// The teams' names are the host's: for the web view and the feed alike, with either or none.
TEST(HostCommandLine, TeamNamesAreTheHostsWithOrWithoutTheWebView) {
  const ParsedCommandLine parsed =
      parse_host_options(words({"--home-name", "Kecskeméti TE", "--guest-name=Újpest"}));
  ASSERT_EQ(parsed.action, HostAction::run) << parsed.failure;
  EXPECT_EQ(parsed.options.home_name, "Kecskeméti TE");
  EXPECT_EQ(parsed.options.guest_name, "Újpest");
  const ParsedCommandLine one = parse_host_options(words({"--guest-name", "Hawks"}));
  ASSERT_EQ(one.action, HostAction::run) << one.failure;
  EXPECT_TRUE(one.options.home_name.empty());
  EXPECT_EQ(one.options.guest_name, "Hawks");
}

// Names go into JSON and onto a page: only printable UTF-8 of a length a screen can show.
INSTANTIATE_TEST_SUITE_P(
    TeamNames, RefusedCommandLine,
    testing::Values(Refused{words({"--home-name="}), "--home-name needs a name"},
                    Refused{words({"--guest-name", "a\tb"}), "control character"},
                    Refused{words({"--guest-name",
                                   "a\xC2\x85"
                                   "b"}),
                            "control character"},
                    Refused{words({"--home-name", "bad \xC3("}), "not UTF-8"},
                    Refused{words({"--home-name", "\xED\xA0\x80"}), "not UTF-8"},
                    Refused{words({"--home-name", "\xC0\xAF"}), "not UTF-8"},
                    Refused{words({"--home-name", " Hawks"}), "blank"},
                    Refused{words({"--home-name", "123456789012345678901234567890123"}),
                            "33 characters long"}));

TEST(HostCommandLine, ANameOfThirtyTwoCharactersIsTaken) {
  const ParsedCommandLine parsed =
      parse_host_options(words({"--home-name", "ÁÉÍÓÖŐÚÜŰáéíóöőúüű0123456789abcd"}));
  EXPECT_EQ(parsed.action, HostAction::run) << parsed.failure;
}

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
  EXPECT_FALSE(none.options.of<RecordOptions>().file.has_value());
  EXPECT_FALSE(none.options.of<RecordOptions>().undo);
  const ParsedCommandLine both = parse_host_options(words({"--record=court1.rec", "--undo"}));
  ASSERT_EQ(both.action, HostAction::run) << both.failure;
  EXPECT_EQ(both.options.of<RecordOptions>().file.value_or(""), "court1.rec");
  EXPECT_TRUE(both.options.of<RecordOptions>().undo);
}

#if SB_HAS_FEED && SB_HAS_LOG
TEST(HostCommandLine, TheFeedAndTheLogEachKeepTheirOwnOptions) {
  const ParsedCommandLine parsed =
      parse_host_options(words({"--log", "court1.log", "--feed=mqtts://broker/venue/court1",
                                "--feed-ca", "ca.pem", "--feed-credentials", "account"}));
  ASSERT_EQ(parsed.action, HostAction::run) << parsed.failure;
  EXPECT_EQ(parsed.options.of<LogOptions>().file.value_or(""), "court1.log");
  const FeedOptions& feed = parsed.options.of<FeedOptions>();
  ASSERT_TRUE(feed.address.has_value());
  EXPECT_TRUE(feed.address->tls);
  EXPECT_EQ(feed.address->prefix, "venue/court1");
  EXPECT_EQ(feed.ca.value_or(""), "ca.pem");
  EXPECT_EQ(feed.credentials.value_or(""), "account");
  // The log runs without the feed.
  const ParsedCommandLine log_alone = parse_host_options(words({"--log", "court1.log"}));
  ASSERT_EQ(log_alone.action, HostAction::run) << log_alone.failure;
  EXPECT_FALSE(log_alone.options.of<FeedOptions>().address.has_value());
}

// What the feed's options say together is judged once the whole command line is read.
INSTANTIATE_TEST_SUITE_P(
    FeedOptions, RefusedCommandLine,
    testing::Values(Refused{words({"--feed-ca", "ca.pem"}), "go with --feed"},
                    Refused{words({"--feed-credentials", "account"}), "go with --feed"},
                    Refused{words({"--feed-ca", "ca.pem", "--feed", "mqtt://broker/v/c"}),
                            "--feed-ca is for an mqtts:// feed"},
                    Refused{words({"--feed", "http://broker/v/c"}), "--feed 'http://broker/v/c'"},
                    Refused{words({"--feed-ca="}), "--feed-ca needs a file name"},
                    Refused{words({"--log="}), "--log needs a file name"}));
#endif

TEST(HostCommandLine, UsageNamesTheProgramAndEveryOptionOfTheBuild) {
  const std::string usage = host_usage("countup-console", "count-up clock", host_feature_table());
  EXPECT_EQ(usage.find("--reopen") != std::string::npos, SB_HAS_RESUME == 1);
  for (const char* part : {"Usage: countup-console", "count-up clock", "--port", "--speaker",
                           "--show-board", "--hold-cpu-latency", "--home-name", "--guest-name",
                           "--record", "--undo", "--help", "--version"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(usage.find("--resume") != std::string::npos, SB_HAS_RESUME == 1);
  EXPECT_EQ(usage.find("--web") != std::string::npos, SB_HAS_WEB_VIEW == 1);
  EXPECT_EQ(usage.find("--log") != std::string::npos, SB_HAS_LOG == 1);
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
      {SB_HAS_LOG == 1, words({"--log", "events"}), "this build has no match log"},
      {SB_HAS_FEED == 1, words({"--feed", "mqtt://broker/v/c"}), "this build has no match feed"},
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

// Each feature of the table, as a build without it has it: every option of the feature is refused
// by the feature's name and switch before its value is judged (an empty value or none at all,
// which the feature itself would refuse in words of its own), and its lines leave --help.
TEST(HostCommandLine, EveryFeatureBuiltOutRefusesItsOptionsBeforeTheirValues) {
  const FeatureTable table = host_feature_table();
  for (std::size_t out = 0; out < table.size(); ++out) {
    if (table[out]->build_switch.empty()) continue;  // no build is without it
    std::vector<HostFeatureRow> rows;
    for (const HostFeatureRow* row : table) rows.push_back(*row);
    rows[out].make = nullptr;
    std::vector<const HostFeatureRow*> without;
    for (const HostFeatureRow& row : rows) without.push_back(&row);
    const HostFeatureRow& missing = rows[out];
    for (const OptionSpelling& option : missing.options) {
      const std::string name(option.name);
      const std::string expected = name + ": this build has no " + std::string(missing.missing) +
                                   " (built with " + std::string(missing.build_switch) + "=OFF)";
      const std::string with_empty_value = name + "=";
      for (const std::string& arg : {name, with_empty_value}) {
        if (arg == with_empty_value && !option.takes_value) continue;
        const ParsedCommandLine parsed = sb::parse_host_options({arg}, without);
        EXPECT_EQ(parsed.action, HostAction::refuse) << arg;
        EXPECT_EQ(parsed.failure, expected) << arg;
      }
    }
    const std::string usage = host_usage("countup-console", "count-up clock", without);
    EXPECT_EQ(usage.find(missing.usage), std::string::npos) << missing.missing;
    if (table[out]->built()) {
      EXPECT_NE(host_usage("countup-console", "count-up clock", table).find(missing.usage),
                std::string::npos)
          << missing.missing;
    }
  }
}

}  // namespace
}  // namespace sb
