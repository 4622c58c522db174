#include "board_frames.h"

namespace sb::vm {

std::vector<std::vector<uint8_t>> latched_frames(const std::vector<uint8_t>& data_writes,
                                                 const VirtualBoardConfig& config) {
  VirtualBoard board(config);
  std::vector<std::vector<uint8_t>> frames;
  for (const uint8_t value : data_writes) {
    const uint64_t before = board.latched_frames();
    board.write_data_port(value);
    if (board.latched_frames() != before) {
      frames.emplace_back(board.displayed_bytes().begin(), board.displayed_bytes().end());
    }
  }
  return frames;
}

std::vector<std::vector<uint8_t>> latched_frames(const std::vector<PortAccess>& accesses,
                                                 const VirtualBoardConfig& board) {
  std::vector<uint8_t> data_writes;
  for (const PortAccess& access : only(accesses, 'D')) data_writes.push_back(access.value);
  return latched_frames(data_writes, board);
}

}  // namespace sb::vm
