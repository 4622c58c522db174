#include "feed/feed_address.h"

#include <charconv>
#include <cstdint>

namespace sb::feed {
namespace {

constexpr std::size_t max_prefix_length = 200;

// MQTT topics are UTF-8 without U+0000, and should hold no control characters: a prefix that is
// not is refused at the start, where the library would otherwise refuse every message of the
// match.
std::string utf8_error(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char lead = bytes[at];
    std::size_t length = 1;
    uint32_t code = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      return "has a topic prefix that is not valid UTF-8";
    }
    if (at + length > text.size()) return "has a topic prefix that is not valid UTF-8";
    for (std::size_t next = 1; next < length; ++next) {
      if ((bytes[at + next] & 0xC0u) != 0x80u) return "has a topic prefix that is not valid UTF-8";
      code = (code << 6) | (bytes[at + next] & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      return "has a topic prefix that is not valid UTF-8";
    }
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      return "has a control character in its topic prefix";
    }
    at += length;
  }
  return {};
}

// Why the prefix cannot stand before "/state": empty, a wildcard, an empty level, a system topic.
std::string prefix_error(std::string_view prefix) {
  if (prefix.empty()) return "needs a topic prefix after the host, for example /venue/court1";
  if (prefix.size() > max_prefix_length) return "has a topic prefix longer than 200 characters";
  if (prefix.find_first_of("+#") != std::string_view::npos) {
    return "has a wildcard (+ or #) in its topic prefix";
  }
  if (prefix.front() == '$') return "has a topic prefix starting with $, which brokers keep";
  if (prefix.back() == '/' || prefix.find("//") != std::string_view::npos) {
    return "has an empty level in its topic prefix";
  }
  return utf8_error(prefix);
}

}  // namespace

std::optional<FeedAddress> parse_feed_address(std::string_view text, std::string& error) {
  FeedAddress address;
  std::string_view rest;
  if (text.starts_with("mqtt://")) {
    rest = text.substr(7);
  } else if (text.starts_with("mqtts://")) {
    address.tls = true;
    rest = text.substr(8);
  } else {
    error = "must start with mqtt:// or mqtts://";
    return std::nullopt;
  }
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    error = prefix_error({});
    return std::nullopt;
  }
  std::string_view authority = rest.substr(0, slash);
  const std::string_view prefix = rest.substr(slash + 1);
  if (authority.find('@') != std::string_view::npos) {
    error = "must not carry a user or password; use --feed-credentials FILE";
    return std::nullopt;
  }
  std::string_view port_text;
  if (authority.starts_with("[")) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) {
      error = "has an IPv6 address without its closing bracket";
      return std::nullopt;
    }
    address.host = std::string(authority.substr(1, close - 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') {
      error = "has text after the IPv6 address";
      return std::nullopt;
    }
    if (!after.empty()) port_text = after.substr(1);
    if (after == ":") port_text = ":";  // a colon without a port
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    address.host = std::string(authority.substr(0, colon));
    port_text = authority.substr(colon + 1);
    if (port_text.empty()) port_text = ":";
  } else {
    address.host = std::string(authority);
  }
  if (address.host.empty()) {
    error = "needs a broker host, for example mqtt://192.168.1.10/venue/court1";
    return std::nullopt;
  }
  address.port = address.tls ? mqtts_default_port : mqtt_default_port;
  if (!port_text.empty()) {
    uint32_t port = 0;
    const char* end = port_text.data() + port_text.size();
    const auto [last, failure] = std::from_chars(port_text.data(), end, port);
    if (failure != std::errc() || last != end || port == 0 || port > 65535) {
      error = "has a port that is not a number from 1 to 65535";
      return std::nullopt;
    }
    address.port = static_cast<uint16_t>(port);
  }
  if (std::string why = prefix_error(prefix); !why.empty()) {
    error = std::move(why);
    return std::nullopt;
  }
  address.prefix = std::string(prefix);
  return address;
}

std::string feed_address_text(const FeedAddress& address) {
  const bool bracket = address.host.find(':') != std::string::npos;
  // Built by appending: GCC 12 warns falsely on a literal joined to a temporary string.
  std::string text = address.tls ? "mqtts://" : "mqtt://";
  if (bracket) {
    text.append("[").append(address.host).append("]");
  } else {
    text.append(address.host);
  }
  text.append(":").append(std::to_string(address.port)).append("/").append(address.prefix);
  return text;
}

}  // namespace sb::feed
