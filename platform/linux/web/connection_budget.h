#pragma once
// How many connections the web view may hold at once: never so many that the program's own
// files (the match file and its temporary, the port, logs, a feed's sockets) could find no
// descriptor.

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace sb::web {

// Descriptors kept for the rest of the program whatever the view holds: the files it has open
// (terminal, port, match file, logs), the ones it opens while it runs (a save's temporary file,
// a feed's sockets), and the view's own (its listening socket, its poll and wake descriptors).
inline constexpr std::size_t descriptor_reserve = 64;

// The connections the view may hold: at most `wanted`, and no more than the descriptor limit
// (RLIMIT_NOFILE as the program runs with it) less the reserve; 0 when the limit leaves none.
std::size_t connection_budget(std::size_t wanted, std::size_t descriptor_limit);

// The same under this process's soft RLIMIT_NOFILE.
std::size_t connection_budget(std::size_t wanted);

// Which connections count as one client where places are shared out: an IPv4 address, or an
// IPv6 address's /64 prefix (one subnet, which hands its machines any number of addresses). An
// IPv4 address mapped into IPv6 counts as the IPv4 address.
uint64_t address_group(const sockaddr* address);

// The viewers' places are all taken and a new viewer comes from `newcomer`: which one gives way,
// by its index in `holders` (each held place's address group, oldest first). The oldest of the
// group that holds the most, so that however the places are spread over addresses, a new
// viewer is always served and each address keeps its streams for as long as it holds fewer
// than the others; where every group holds one, the oldest of all. Empty when nothing is held.
std::optional<std::size_t> place_to_give_way(std::span<const uint64_t> holders, uint64_t newcomer);

}  // namespace sb::web
