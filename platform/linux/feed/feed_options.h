#pragma once
// The feed's options (--feed URL, --feed-credentials FILE, --feed-ca FILE) and its row of the
// host's feature table.

#include <optional>
#include <string>

#include "feed/feed_address.h"
#include "options/feature_row.h"

namespace sb {

struct FeedOptions final : FeatureOptionRecord {
  std::optional<feed::FeedAddress> address;  // --feed mqtt[s]://HOST[:PORT]/PREFIX
  std::optional<std::string> credentials;    // the file with the broker account
  std::optional<std::string> ca;             // the CA certificate for mqtts://

  Outcome<> take(const GivenOption& option) override;
  Outcome<> judge() const override;
};

extern const HostFeatureRow feed_row;

}  // namespace sb
