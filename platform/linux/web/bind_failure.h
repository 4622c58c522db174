#pragma once
// Why an address cannot be listened on, in words, for the message shown at start.

#include <cstdint>
#include <string>

namespace sb::web {

// Tries to bind host:port the way a server would and returns the reason it fails ("Address
// already in use", "Cannot assign requested address", or the resolver's word for a host that is
// no address); empty when the bind succeeds.
std::string bind_failure(const std::string& host, uint16_t port);

}  // namespace sb::web
