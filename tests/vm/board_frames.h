#pragma once
// The frames a board shows for a stream of writes to its data lines: each frame as the board's
// latch takes it, whatever carried the writes (the parallel port, an FTDI chip, GPIO lines).

#include <cstdint>
#include <vector>

#include "board/virtual_board.h"
#include "port_trace.h"

namespace sb::vm {

std::vector<std::vector<uint8_t>> latched_frames(const std::vector<uint8_t>& data_writes,
                                                 const VirtualBoardConfig& board);

// The same for the data writes among a run's port accesses.
std::vector<std::vector<uint8_t>> latched_frames(const std::vector<PortAccess>& accesses,
                                                 const VirtualBoardConfig& board);

}  // namespace sb::vm
