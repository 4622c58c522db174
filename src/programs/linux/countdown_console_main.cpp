// The countdown-console program on a Linux PC.
#include "host_main.h"

int main(int argc, char** argv) { return sb::run_linux_host("countdown-console", argc, argv); }
