#include "running_note.h"

#include "dos_calls.h"
#include "dos_platform.h"

namespace sb::dos {

static_assert(data_port == 0x378, "the start line names the port the platform writes");

void show_running_note(const char* name, const char* summary) {
  write_text(standard_output, name);
  write_text(standard_output, " is running on the parallel port at 378h.\r\nIt ");
  write_text(standard_output, summary);
  write_text(standard_output, ": press x to end it.\r\n");
}

}  // namespace sb::dos
