#pragma once
// The virtual board a program drives, as its catalogue entry describes it: the simulator, the
// Linux host and every tool, test and measuring program that runs a program on the virtual board
// take its configuration from here.

#include "board/virtual_board.h"
#include "programs/catalogue.h"

namespace sb {

constexpr VirtualBoardConfig board_config(const ProgramInfo& program) {
  return VirtualBoardConfig{program.board.positions, program.board.inputs == BoardInputs::keypad};
}

}  // namespace sb
