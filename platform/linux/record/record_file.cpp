#include "record/record_file.h"

#include <fcntl.h>

#include "support/option_file.h"
#include "support/utc_stamp.h"

namespace sb {
namespace {

// What is added to the name of an earlier recording kept beside the new one: ".<UTC time>-999".
constexpr std::size_t kept_name_room = 1 + 16 + set_aside_number_room;

// why names the file itself, or follows its name.
std::string refusal(const std::string& why) {
  return "record file " + why + "; give --record a new file in a folder you can write";
}

std::string refusal(const std::string& path, const std::string& why) {
  return refusal(path + ": " + why);
}

}  // namespace

Outcome<OpenedRecordFile> open_record_file(const std::string& path) {
  if (const std::string problem = name_room_problem(path, kept_name_room); !problem.empty()) {
    return Outcome<OpenedRecordFile>::failed(refusal(path, problem));
  }
  OpenedRecordFile opened;
  // Only a regular file is moved aside: a device node, a FIFO, a socket or a link at the name
  // is refused and left where it is.
  OpenedOptionFile earlier = open_option_file(path, {O_RDONLY, IfMissing::report});
  if (!earlier.ok()) return Outcome<OpenedRecordFile>::failed(refusal(earlier.error));
  if (!earlier.file.missing()) {
    const SetAside moved =
        set_aside_as(path, path + "." + utc_stamp(earlier.file.facts().st_mtime));
    if (!moved.error.empty()) {
      return Outcome<OpenedRecordFile>::failed(
          refusal(path, "the earlier recording there cannot be kept: " + moved.error));
    }
    opened.set_aside = moved.moved_to;
  }
  OpenedOptionFile created = open_option_file(path, {O_RDWR, IfMissing::create});
  if (!created.ok() || !created.file.created()) {
    return Outcome<OpenedRecordFile>::failed(
        created.ok() ? refusal(path, "another file took the name meanwhile")
                     : refusal(created.error));
  }
  opened.fd = created.file.release();
  return opened;
}

}  // namespace sb
