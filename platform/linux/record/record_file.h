#pragma once
// The file a recording goes into. It is made anew for each run: a file already at its name (the
// recording of an earlier match) is kept, moved aside to "<FILE>.<UTC time of its last change>"
// ("-2", "-3", ... added where that name is taken), never written over. Only a regular file is
// moved: anything else at the name (a device node, a FIFO, a socket, a symbolic link) refuses
// the start and is left where it is, and so does a name too long to keep a file beside it.

#include <string>

#include "support/file_descriptor.h"
#include "support/outcome.h"

namespace sb {

struct OpenedRecordFile {
  int fd = -1;            // created exclusively, never through a symbolic link
  std::string set_aside;  // where an earlier file at the name went; empty when there was none
};

Outcome<OpenedRecordFile> open_record_file(const std::string& path);

}  // namespace sb
