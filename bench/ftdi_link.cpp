// The FTDI link against the parallel port, in the virtual PC (tests/vm): countup-console runs on
// the emulated FT232R (sb-ft232r-emulator, through libftdi1, libusb and the guest's USB stack),
// then the same way on the emulated parallel port through ppdev. Figures:
//   - key to frame: F1 typed on tty1 (by the emulator, TIOCSTI) to the arrival at the emulated
//     chip of the transfer that latches the frame showing it; the clock stands still, so only
//     the key changes the board;
//   - the frame's time on the wire: its states at the rate libftdi set the chip to, decoded from
//     the divisor the emulator received (16 states a baud, by FTDI's note on the bit-bang modes);
//   - tick lateness: when each tick's frame begins at the board (the latch lowered: the transfer
//     that holds it at the chip, the write in QEMU's trace at the port) against the tick grid,
//     the USB link and ppdev side by side, with their ratio.
// The guest runs under TCG: every figure includes the emulation's own slowness, the same for
// both links, so the ratio says more than either figure alone.
//
//   sb-bench-ftdi-link [--seconds N] [--presses N]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "figures.h"
#include "guest_jobs.h"
#include "port_log_ticks.h"
#include "port_trace.h"
#include "virtual_pc.h"

namespace {

using namespace sb::vm;

constexpr double tick_period_ns = 65536.0 * 1e9 / 1193182.0;

// The times of one kind of the emulator's "NS K" lines.
std::vector<uint64_t> times_of(const std::string& text, char kind) {
  std::vector<uint64_t> times;
  std::istringstream in(text);
  uint64_t ns = 0;
  std::string what;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    if (words >> ns >> what && what.size() == 1 && what[0] == kind) times.push_back(ns);
  }
  return times;
}

uint32_t rate_of(const std::string& text) {
  const std::size_t at = text.rfind("rate ");
  return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(text.substr(at + 5)));
}

// The times at which the ppdev run lowered the latch, from QEMU's trace: "PID@SEC.USEC:
// parallel_ioport_write ... addr 0x00 val 0x0a" lines, between the job's markers.
std::vector<uint64_t> ppdev_frame_starts(const std::string& trace) {
  std::vector<uint64_t> starts;
  std::istringstream in(trace);
  bool inside = false;
  unsigned last = 0;
  for (std::string line; std::getline(in, line);) {
    unsigned long long pid = 0;
    unsigned long long seconds = 0;
    unsigned long long micros = 0;
    unsigned address = 0;
    unsigned value = 0;
    const std::size_t at = line.find("addr ");
    if (line.find("parallel_ioport_write") == std::string::npos || at == std::string::npos ||
        std::sscanf(line.c_str(), "%llu@%llu.%llu:", &pid, &seconds, &micros) != 3 ||
        std::sscanf(line.c_str() + at, "addr %x val %x", &address, &value) != 2 || address != 0) {
      continue;
    }
    if (value == start_marker || value == end_marker) {
      inside = value == start_marker;
      continue;
    }
    if (inside && (last & 0x02) != 0 && (value & 0x02) == 0) {
      starts.push_back(seconds * 1'000'000'000ull + micros * 1000);
    }
    last = value;
  }
  return starts;
}

// The first and last second hold the start and the end: left out.
sb::bench::TickTiming timing_of(const std::vector<uint64_t>& starts) {
  constexpr std::size_t second = 18;
  if (starts.size() < 4 * second) return {};
  return sb::bench::tick_timing_of({starts.begin() + second, starts.end() - second},
                                   tick_period_ns);
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  using sb::bench::print_figure;
  int seconds = 20;
  int presses = 30;
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    if (name == "--seconds") seconds = std::atoi(argv[arg + 1]);
    if (name == "--presses") presses = std::atoi(argv[arg + 1]);
  }
  const std::string folder = test_folder("ftdi-bench");
  const GuestRun ftdi{"ftdi", "countup-console", "--port ftdi:SBEMU001 --speaker none"};
  const GuestRun ppdev{"ppdev", "countup-console", "--port ppdev:/dev/parport0 --speaker none"};
  write_file(folder + "/ftdi.board", "");
  std::string job = job_prelude(folder) + "ip link set lo up\n" + SB_FT232R_EMULATOR + " " +
                    folder + " ftdi 12 keypad &\nemulator=$!\n" +
                    "for i in $(seq 100); do [ -e /dev/ttyUSB0 ] && break; sleep 0.1; done\n" +
                    job_run(ftdi, folder) + "kill $emulator; wait $emulator\n" +
                    job_run(ppdev, folder);
  VirtualPc pc({.folder = folder, .job = job, .trace_port = true});

  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause_ms(400, 900);
  if (!wait_for_ticks(pc, ftdi, Seconds(90))) {
    std::fprintf(stderr, "sb-bench-ftdi-link: the program never ticked on ftdi:\n");
    return 1;
  }
  pc.send_keys({"a"}, std::chrono::milliseconds(1000));
  const auto started = std::chrono::steady_clock::now();
  for (int press = 0; press < presses ||
                      std::chrono::steady_clock::now() - started < std::chrono::seconds(seconds);
       ++press) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    write_file(folder + "/ftdi.board", read_file(folder + "/ftdi.board") + "type-f1\n");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  pc.send_keys({"x"});
  if (wait_for_exit(pc, ftdi, Seconds(60)) != 0 || !wait_for_ticks(pc, ppdev, Seconds(90))) {
    std::fprintf(stderr, "sb-bench-ftdi-link: the ftdi: run failed: %s\n",
                 read_file(folder + "/ftdi.err").c_str());
    return 1;
  }
  pc.send_keys({"a"});
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  pc.send_keys({"x"});
  wait_for_exit(pc, ppdev, Seconds(60));
  pc.wait_power_off(Seconds(60));

  const std::string times = read_file(folder + "/ftdi.times");
  const std::vector<uint64_t> keys = times_of(times, 'K');
  const std::vector<uint64_t> frames = times_of(times, 'F');
  std::vector<double> latencies_ms;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const auto shown = std::upper_bound(frames.begin(), frames.end(), keys[k]);
    const uint64_t next_key = k + 1 < keys.size() ? keys[k + 1] : UINT64_MAX;
    if (shown != frames.end() && *shown < next_key) {
      latencies_ms.push_back(static_cast<double>(*shown - keys[k]) / 1e6);
    }
  }
  print_figure("ftdi key to frame at the chip, presses", static_cast<double>(keys.size()), "");
  print_figure("ftdi key to frame at the chip, shown", static_cast<double>(latencies_ms.size()),
               "");
  print_figure("ftdi key to frame at the chip, median", percentile(latencies_ms, 0.5), "ms");
  print_figure("ftdi key to frame at the chip, p99", percentile(latencies_ms, 0.99), "ms");
  print_figure("ftdi key to frame at the chip, max", percentile(latencies_ms, 1.0), "ms");

  const uint32_t rate = rate_of(times);
  constexpr double frame_states = 16 * 12 + 2;  // a countup-console frame
  constexpr double scan_states = 18;
  print_figure("ftdi chip's state rate as libftdi set it", rate, "states/s");
  if (rate > 0) {
    print_figure("ftdi hold of each state", 1e6 / rate, "us");
    print_figure("ftdi frame on the wire (194 states)", frame_states * 1e3 / rate, "ms");
    print_figure("ftdi frame and keypad scan on the wire (212 states)",
                 (frame_states + scan_states) * 1e3 / rate, "ms");
  }

  const sb::bench::TickTiming on_ftdi = timing_of(times_of(times, 'T'));
  const sb::bench::TickTiming on_ppdev =
      timing_of(ppdev_frame_starts(read_file(folder + "/qemu.trace")));
  for (const auto& [label, timing] :
       {std::pair<const char*, const sb::bench::TickTiming&>{"ftdi", on_ftdi},
        std::pair<const char*, const sb::bench::TickTiming&>{"ppdev", on_ppdev}}) {
    const std::string name = std::string("tick lateness at the board, ") + label;
    print_figure(name + ", ticks seen", static_cast<double>(timing.ticks_seen), "");
    print_figure(name + ", ticks due", static_cast<double>(timing.ticks_due), "");
    print_figure(name + ", median", static_cast<double>(timing.lateness_us.percentile(0.5)), "us");
    print_figure(name + ", p99", static_cast<double>(timing.lateness_us.percentile(0.99)), "us");
    print_figure(name + ", max", static_cast<double>(timing.lateness_us.max()), "us");
  }
  const auto ratio = [](uint64_t a, uint64_t b) {
    return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b);
  };
  print_figure("tick lateness ftdi / ppdev, median",
               ratio(on_ftdi.lateness_us.percentile(0.5), on_ppdev.lateness_us.percentile(0.5)),
               "");
  print_figure("tick lateness ftdi / ppdev, p99",
               ratio(on_ftdi.lateness_us.percentile(0.99), on_ppdev.lateness_us.percentile(0.99)),
               "");
  return 0;
}
