#pragma once
// The Linux host's main: each program's entry point is this call with its name.

namespace sb {

int run_linux_host(const char* program_name, int argc, char** argv);

}  // namespace sb
