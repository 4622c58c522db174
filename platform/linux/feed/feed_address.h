#pragma once
// Where the match feed goes: a broker and the topic prefix of this court, given on the command
// line as mqtt://HOST[:PORT]/PREFIX or mqtts://HOST[:PORT]/PREFIX.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sb::feed {

inline constexpr uint16_t mqtt_default_port = 1883;
inline constexpr uint16_t mqtts_default_port = 8883;

struct FeedAddress {
  bool tls = false;
  std::string host;  // a name or an address; an IPv6 address without its brackets
  uint16_t port = 0;
  std::string prefix;  // the court's topics are PREFIX/state, PREFIX/events, PREFIX/status
};

// The address, or nullopt with why it is refused in error.
std::optional<FeedAddress> parse_feed_address(std::string_view text, std::string& error);

// "mqtt://host:port/prefix", as the operator reads it back.
std::string feed_address_text(const FeedAddress& address);

}  // namespace sb::feed
