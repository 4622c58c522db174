#pragma once
// Pieces of the guest's job (a shell script run in the virtual PC): a program on tty1 as an
// operator runs it, between two marker bytes written to the port, and the host's side of it.

#include <string>
#include <vector>

#include "virtual_pc.h"

namespace sb::vm {

struct GuestRun {
  std::string name;     // the run's files in the test's folder: NAME.rec, NAME.err, NAME.status
  std::string program;  // one of the five
  std::string options;  // host options beside --record
  std::string environment = "TERM=linux LANG=C.UTF-8";
};

// The job's functions; every job begins with them.
std::string job_prelude(const std::string& folder);
// The lines that run one program on tty1, with --record FOLDER/NAME.rec, until it ends.
std::string job_run(const GuestRun& run, const std::string& folder);

// Waits until the program of run has started its ticks (its recording holds one); false if it
// has not within the limit.
bool wait_for_ticks(const VirtualPc& pc, const GuestRun& run, Seconds limit);
// Waits for the program's exit status; -1 if it has not ended within the limit.
int wait_for_exit(const VirtualPc& pc, const GuestRun& run, Seconds limit);

}  // namespace sb::vm
