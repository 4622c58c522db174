#pragma once
// The host's side of sb-vm-eye (eye_in_guest.cpp), the test's eye in a club's PC booted from its
// own root: tty1's screens as the guest saw them, each with the guest's uptime at that moment, and
// shell scripts run as root in the guest on the host's request. The eye types no key.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "virtual_pc.h"

namespace sb::vm {

struct SeenScreen {
  int number = 0;
  double uptime = 0;                          // seconds since the guest's kernel started
  std::vector<std::string> dump;              // console_dump_lines of the screen
  bool shows(const std::string& text) const;  // some row holds text
};

class GuestEye {
 public:
  // Watches tty1 from the next boot on (the eye looks for FOLDER/watching), the screens of an
  // earlier boot forgotten; the test's folder is folder.
  explicit GuestEye(std::string folder);

  // Runs script as root in the guest; what it wrote, its last line "status N". Empty if no
  // answer came within the limit.
  std::string ask(const std::string& script, Seconds limit = Seconds(60));

  // The screens the eye has seen since it started, in order, after the one numbered after.
  std::vector<SeenScreen> screens(int after = 0) const;
  // The first screen after the one numbered after for which wanted holds; waits for it.
  std::optional<SeenScreen> wait_for_screen(const std::function<bool(const SeenScreen&)>& wanted,
                                            int after, Seconds limit) const;
  // The number of the last screen seen, 0 for none.
  int last_screen() const;

 private:
  std::string folder_;
};

// The value after "NAME " on a line of an answer ("tick scoreboard SCHED_FIFO 11": the words
// after "tick"); empty if no line starts so.
std::string answer_line(const std::string& answer, const std::string& name);

}  // namespace sb::vm
