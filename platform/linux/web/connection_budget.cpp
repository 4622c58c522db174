#include "web/connection_budget.h"

#include <netinet/in.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace sb::web {

std::size_t connection_budget(std::size_t wanted, std::size_t descriptor_limit) {
  if (descriptor_limit <= descriptor_reserve) return 0;
  return std::min(wanted, descriptor_limit - descriptor_reserve);
}

std::size_t connection_budget(std::size_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return connection_budget(wanted, wanted + descriptor_reserve);
  }
  return connection_budget(wanted, static_cast<std::size_t>(limit.rlim_cur));
}

uint64_t address_group(const sockaddr* address) {
  if (address == nullptr) return 0;
  // An IPv4 address stands where the IPv6 prefix 0:ffff::/32 would, which is reserved and
  // never routed.
  constexpr uint64_t ipv4 = uint64_t{0xFFFF} << 32;
  if (address->sa_family == AF_INET) {
    return ipv4 | ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
  }
  if (address->sa_family != AF_INET6) return 0;
  const in6_addr& in6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
  if (IN6_IS_ADDR_V4MAPPED(&in6)) {
    uint32_t v4 = 0;
    std::memcpy(&v4, in6.s6_addr + 12, sizeof v4);
    return ipv4 | ntohl(v4);
  }
  uint64_t prefix = 0;
  for (int byte = 0; byte < 8; ++byte) prefix = prefix << 8 | in6.s6_addr[byte];
  return prefix;
}

std::optional<std::size_t> place_to_give_way(std::span<const uint64_t> holders, uint64_t newcomer) {
  if (holders.empty()) return std::nullopt;
  std::map<uint64_t, std::size_t> held;
  for (const uint64_t group : holders) ++held[group];
  ++held[newcomer];
  uint64_t largest = holders.front();
  for (const uint64_t group : holders) {
    if (held[group] > held[largest]) largest = group;
  }
  if (held[largest] <= 1) return 0;  // one place each: the oldest gives way
  const auto oldest = std::find(holders.begin(), holders.end(), largest);
  return static_cast<std::size_t>(oldest - holders.begin());
}

}  // namespace sb::web
