#pragma once
// How many connections the web view may hold at once: never so many that the program's own
// files (the match file and its temporary, the port, logs, a feed's sockets) could find no
// descriptor.

#include <cstddef>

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

}  // namespace sb::web
