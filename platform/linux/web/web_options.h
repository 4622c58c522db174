#pragma once
// The web view's option (--web ADDRESS:PORT) and its row of the host's feature table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "options/feature_row.h"

namespace sb {

struct WebAddress {
  std::string host;  // an IPv4 address, "localhost" or a bracketed IPv6 address without brackets
  uint16_t port = 0;
};

// "ADDRESS:PORT" with PORT 1..65535; "[::1]:8080" for IPv6; "PORT" or ":PORT" for 127.0.0.1.
std::optional<WebAddress> parse_web_address(std::string_view text);

struct WebOptions final : FeatureOptionRecord {
  std::optional<WebAddress> address;  // --web: where the view listens

  Outcome<> take(const GivenOption& option) override;
};

extern const HostFeatureRow web_row;

}  // namespace sb
