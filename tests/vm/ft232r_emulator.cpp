// sb-ft232r-emulator: an FT232R with a board on its pins, plugged into the guest's USB/IP
// virtual host controller, for the virtual PC's tests. It runs in the guest beside the program
// under test, which meets it through libftdi1, libusb and the guest kernel's USB stack.
//
//   sb-ft232r-emulator FOLDER NAME POSITIONS keypad|buttons [PORT]
//
// The board has a keypad (on select, loaded by D4) or push buttons (on the four status lines,
// button 8 on D4).
//
// It writes FOLDER/NAME.states: "plug" when it is plugged in, then one line per state of the
// pins, the PC data-register byte it stands for in hex; "pulled" when it is pulled out. It reads
// what the test does to it from the lines that the host appends to FOLDER/NAME.board:
//   keypad XX          the keys held on the board's keypad, as a scan reads them (FF: none)
//   buttons N          the push buttons held, 0..15
//   pull-out-after N   pulled out after N more states, in the middle of a transfer if it falls so
//   plug-in            plugged in again
// SIGTERM pulls it out and ends it.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ft232r_model.h"
#include "usbip_device.h"

namespace {

std::atomic<bool> ending{false};
void end_on_signal(int) { ending = true; }

// The lines appended to the control file since the last look.
class ControlFile {
 public:
  explicit ControlFile(std::string path) : path_(std::move(path)) {}
  std::vector<std::string> new_lines() {
    std::ifstream in(path_);
    in.seekg(static_cast<std::streamoff>(read_));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (in.eof()) break;  // a line still being written
      read_ += line.size() + 1;
      lines.push_back(line);
    }
    return lines;
  }

 private:
  std::string path_;
  std::size_t read_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: sb-ft232r-emulator FOLDER NAME POSITIONS keypad|buttons [PORT]\n");
    return 2;
  }
  const std::string base = std::string(argv[1]) + "/" + argv[2];
  const auto positions = static_cast<uint8_t>(std::atoi(argv[3]));
  const bool keypad = std::string(argv[4]) == "keypad";
  const int port = argc > 5 ? std::atoi(argv[5]) : 0;
  signal(SIGTERM, end_on_signal);
  signal(SIGINT, end_on_signal);

  FILE* states = std::fopen((base + ".states").c_str(), "w");
  if (states == nullptr) return 1;
  sb::vm::Ft232rModel model({positions, keypad},
                            [&](uint8_t value) { std::fprintf(states, "%02X\n", value); });
  ControlFile control(base + ".board");
  sb::vm::UsbipDevice device;
  if (!device.plug(port)) {
    std::perror("sb-ft232r-emulator: cannot attach to vhci_hcd");
    return 1;
  }
  std::fputs("plug\n", states);
  std::fflush(states);
  long pull_after = -1;
  bool plug_wanted = false;
  auto looked = std::chrono::steady_clock::now();
  while (!ending) {
    if (std::chrono::steady_clock::now() - looked > std::chrono::milliseconds(5)) {
      looked = std::chrono::steady_clock::now();
      for (const std::string& line : control.new_lines()) {
        std::istringstream words(line);
        std::string what;
        long number = 0;
        words >> what >> std::hex >> number;
        if (what == "keypad") model.set_keypad(static_cast<uint8_t>(number));
        if (what == "buttons") model.set_buttons(static_cast<uint8_t>(number));
        if (what == "pull-out-after") pull_after = std::stol(line.substr(line.find(' ') + 1));
        if (what == "plug-in") plug_wanted = true;
      }
    }
    if (!device.plugged()) {
      if (plug_wanted && device.plug(port)) {
        plug_wanted = false;
        model.power_up();
        std::fputs("plug\n", states);
        std::fflush(states);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const std::optional<sb::vm::UsbRequest> request = device.next(5);
    if (!request) continue;
    if (pull_after >= 0 && !request->in && request->endpoint == 2) {
      const auto count = static_cast<std::size_t>(pull_after);
      if (count < request->out.size() || count == 0) {
        model.clock_out(request->out, count);
        device.pull_out();
        std::fputs("pulled\n", states);
        std::fflush(states);
        pull_after = -1;
        continue;
      }
      pull_after -= static_cast<long>(request->out.size());
    }
    sb::vm::Ft232rModel::Answer answer = model.handle(*request);
    if (!request->in && request->endpoint == 2) std::fflush(states);
    if (answer.wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.wait_ms));
    device.answer(*request, answer.status, answer.data);
  }
  device.pull_out();
  std::fclose(states);
  return 0;
}
