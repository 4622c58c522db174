#include "guest_jobs.h"

#include <cstdio>

#include "port_trace.h"

namespace sb::vm {

std::string job_prelude(const std::string& folder) {
  char markers[96];
  std::snprintf(markers, sizeof markers, "start_marker='\\%03o'\nend_marker='\\%03o'\n",
                start_marker, end_marker);
  return "set -u\nout=" + folder + "\n" + markers +
         // One byte on the data port at 0x378 through /dev/port, as a program's outb would.
         "mark() { printf \"$1\" | dd of=/dev/port bs=1 seek=888 status=none; }\n";
}

std::string job_run(const GuestRun& run, const std::string& folder) {
  const std::string files = folder + "/" + run.name;
  // A session of its own with tty1 as its terminal, as a login gives it.
  return "mark \"$start_marker\"\n" + run.environment + " setsid -w sh -c 'exec " +
         program_path(run.program) + " " + run.options + " --record " + files +
         ".rec <>/dev/tty1 >&0 2>" + files + ".err'\n" + "echo $? >" + files +
         ".status.new && mv " + files + ".status.new " + files + ".status\n" +
         "mark \"$end_marker\"\n";
}

bool wait_for_ticks(const VirtualPc& pc, const GuestRun& run, Seconds limit) {
  const std::string path = pc.folder() + "/" + run.name + ".rec";
  return wait_until([&] { return read_file(path).find("\ntick") != std::string::npos; }, limit);
}

int wait_for_exit(const VirtualPc& pc, const GuestRun& run, Seconds limit) {
  const std::string path = pc.folder() + "/" + run.name + ".status";
  if (!wait_until([&] { return !read_file(path).empty(); }, limit)) return -1;
  return std::stoi(read_file(path));
}

}  // namespace sb::vm
