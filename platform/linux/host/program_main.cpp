// The main of every program on a Linux PC. The build compiles it once per program, with the
// program's name in SB_PROGRAM_NAME.

#include "host/host_main.h"

#ifndef SB_PROGRAM_NAME
#error "SB_PROGRAM_NAME must name the program this main runs"
#endif

int main(int argc, char** argv) { return sb::run_linux_host(SB_PROGRAM_NAME, argc, argv); }
