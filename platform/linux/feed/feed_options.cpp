#include "feed/feed_options.h"

#if SB_HAS_FEED
#include "feed/feed_feature.h"
#endif

namespace sb {
namespace {

constexpr OptionSpelling spellings[] = {
    {"--feed", true}, {"--feed-credentials", true}, {"--feed-ca", true}};

}  // namespace

Outcome<> FeedOptions::take(const GivenOption& option) {
  if (option.name == "--feed-credentials") return take_file_name(option, credentials);
  if (option.name == "--feed-ca") return take_file_name(option, ca);
  std::string error;
  address = feed::parse_feed_address(option.value, error);
  if (!address) return Outcome<>::failed("--feed '" + std::string(option.value) + "' " + error);
  return Done{};
}

Outcome<> FeedOptions::judge() const {
  if ((credentials || ca) && !address) {
    return Outcome<>::failed("--feed-credentials and --feed-ca go with --feed");
  }
  if (ca && !address->tls) return Outcome<>::failed("--feed-ca is for an mqtts:// feed");
  return Done{};
}

const HostFeatureRow feed_row = {
    "match feed",
    "SB_FEED",
    spellings,
    "  --feed mqtt://HOST[:PORT]/PREFIX\n"
    "                            publish the match to an MQTT broker; mqtts:// is TLS\n"
    "  --feed-credentials FILE   the broker account, lines \"username NAME\" and\n"
    "                            \"password SECRET\", readable by its owner alone\n"
    "  --feed-ca FILE            the CA certificate to trust for an mqtts:// broker\n",
    empty_record<FeedOptions>,
#if SB_HAS_FEED
    make_feed_feature,
#else
    nullptr,
#endif
};

}  // namespace sb
