// scoreboard-report's reading of a match log, in process: any bytes as a log, read as the tool
// reads a file (line by line through a descriptor, lines cut at their longest), reported as text
// and CSV and turned into a plot's script. Nothing may fault, and no text of the log may reach
// the output with a character that would act on a terminal or break a CSV row.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "report/match_report.h"
#include "report/report_output.h"

namespace {

// C0 controls but the line end, DEL, and the C1 controls in UTF-8.
bool has_control_character(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
    if (byte == 0xC2 && at + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[at + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("fuzzed-log", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  lseek(fd, 0, SEEK_SET);
  sb::LineReader lines(fd, sb::report::longest_log_line, sb::report::largest_log);
  const sb::report::LogReading reading = sb::report::read_match_log(lines, size % 3);
  const sb::report::MatchReport report = sb::report::make_report(reading.match);
  const std::string text = sb::report::report_text(report, 1 + static_cast<int64_t>(size % 7));
  const std::string csv = sb::report::report_csv(report);
  const std::string plot = sb::report::plot_script(report);
  if (has_control_character(text) || has_control_character(csv) || has_control_character(plot)) {
    std::fprintf(stderr, "a control character of the log reached the report\n");
    std::abort();
  }
  return 0;
}
