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
// pins, the PC data-register byte it stands for in hex; "pulled" when it is pulled out. It
// writes FOLDER/NAME.times, on the guest's monotonic clock in nanoseconds: "NS D" as each
// transfer of states arrives, "NS T" after one that lowered the latch (a frame began in it),
// "NS F" when the board latches a frame unlike the one before, "NS K"
// when it types a key, and "rate N" with the states a second the host set the chip to. It reads
// what the test does to it from the lines that the host appends to FOLDER/NAME.board:
//   keypad XX          the keys held on the board's keypad, as a scan reads them (FF: none)
//   buttons N          the push buttons held, 0..15
//   pull-out-after N   pulled out after N more states, in the middle of a transfer if it falls so
//   plug-in            plugged in again
//   type-f1            types F1 on /dev/tty1 (TIOCSTI), as the Linux console sends it
// SIGTERM pulls it out and ends it.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

uint64_t now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// F1 on the Linux console, into tty1's input as if typed there.
void type_f1() {
  const int tty = ::open("/dev/tty1", O_RDWR | O_CLOEXEC);
  if (tty < 0) return;
  for (const char c : std::string("\033[[A")) ::ioctl(tty, TIOCSTI, &c);
  ::close(tty);
}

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
  FILE* times = std::fopen((base + ".times").c_str(), "w");
  if (states == nullptr || times == nullptr) return 1;
  // Whether a transfer lowered the latch: where a frame begins.
  uint8_t last_value = 0;
  bool latch_fell = false;
  sb::vm::Ft232rModel model({positions, keypad}, [&](uint8_t value) {
    std::fprintf(states, "%02X\n", value);
    latch_fell = latch_fell || ((last_value & 0x02) != 0 && (value & 0x02) == 0);
    last_value = value;
  });
  ControlFile control(base + ".board");
  sb::vm::UsbipDevice device;
  if (!device.plug(port)) {
    std::perror("sb-ft232r-emulator: cannot attach to vhci_hcd");
    return 1;
  }
  std::fputs("plug\n", states);
  std::fflush(states);
  long pull_after = -1;
  uint64_t frames_seen = 0;
  std::vector<uint8_t> last_frame;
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
        if (what == "type-f1") {
          std::fprintf(times, "%llu K\n", static_cast<unsigned long long>(now_ns()));
          type_f1();
        }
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
    const bool states_out = !request->in && request->endpoint == 2;
    if (states_out) std::fprintf(times, "%llu D\n", static_cast<unsigned long long>(now_ns()));
    const uint32_t rate = model.states_per_second();
    sb::vm::Ft232rModel::Answer answer = model.handle(*request);
    if (model.states_per_second() != rate)
      std::fprintf(times, "rate %u\n", model.states_per_second());
    if (states_out) {
      if (latch_fell) std::fprintf(times, "%llu T\n", static_cast<unsigned long long>(now_ns()));
      latch_fell = false;
      const auto shown = model.board().displayed_bytes();
      if (model.board().latched_frames() != frames_seen &&
          !std::equal(shown.begin(), shown.end(), last_frame.begin(), last_frame.end())) {
        std::fprintf(times, "%llu F\n", static_cast<unsigned long long>(now_ns()));
        last_frame.assign(shown.begin(), shown.end());
      }
      frames_seen = model.board().latched_frames();
      std::fflush(states);
      std::fflush(times);
    }
    if (answer.wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.wait_ms));
    device.answer(*request, answer.status, answer.data);
  }
  device.pull_out();
  std::fclose(states);
  std::fclose(times);
  return 0;
}
