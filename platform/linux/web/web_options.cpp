#include "web/web_options.h"

#include <charconv>

#if SB_HAS_WEB_VIEW
#include "web/web_feature.h"
#endif

namespace sb {
namespace {

constexpr OptionSpelling spellings[] = {{"--web", true}};

bool parse_number(std::string_view text, uint32_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value, 10);
  return error == std::errc() && last == end;
}

}  // namespace

std::optional<WebAddress> parse_web_address(std::string_view text) {
  WebAddress address;
  std::string_view port_text;
  if (text.starts_with("[")) {
    std::size_t close = text.find(']');
    if (close == std::string_view::npos || close == 1 || close + 1 >= text.size() ||
        text[close + 1] != ':') {
      return std::nullopt;
    }
    address.host = std::string(text.substr(1, close - 1));
    port_text = text.substr(close + 2);
  } else if (std::size_t colon = text.rfind(':'); colon == std::string_view::npos || colon == 0) {
    // "8080" or ":8080": no address given, so the view stays on this machine.
    address.host = "127.0.0.1";
    port_text = colon == 0 ? text.substr(1) : text;
  } else {
    std::string_view host = text.substr(0, colon);
    if (host.find(':') != std::string_view::npos) return std::nullopt;
    address.host = std::string(host);
    port_text = text.substr(colon + 1);
  }
  uint32_t port = 0;
  if (!parse_number(port_text, port) || port == 0 || port > 65535) return std::nullopt;
  address.port = static_cast<uint16_t>(port);
  return address;
}

Outcome<> WebOptions::take(const GivenOption& option) {
  address = parse_web_address(option.value);
  if (!address) {
    return Outcome<>::failed("--web needs ADDRESS:PORT, for example 127.0.0.1:8080, not '" +
                             std::string(option.value) + "'");
  }
  return Done{};
}

const HostFeatureRow web_row = {
    "web view",
    "SB_WEB_VIEW",
    spellings,
    "  --web ADDRESS:PORT        serve a read-only view of the board and the match\n",
    empty_record<WebOptions>,
#if SB_HAS_WEB_VIEW
    make_web_feature,
#else
    nullptr,
#endif
};

}  // namespace sb
