#pragma once
// The port accesses that QEMU's trace events parallel_ioport_write and parallel_ioport_read log
// on the host: every byte the guest's kernel driver or program wrote to the emulated port at
// 0x378 and every status byte it read, outside the guest, in the simulator's words.

#include <cstdint>
#include <string>
#include <vector>

namespace sb::vm {

// A byte on the data port that no program writes (the programs' bits 5 to 7 are always 0): the
// guest's job writes it through /dev/port before a program starts, and end_marker after it ends.
inline constexpr uint8_t start_marker = 0xA5;
inline constexpr uint8_t end_marker = 0x5A;

struct PortAccess {
  char line;  // 'D' a data write, 'C' a control write, 'S' a status read
  uint8_t value;
  bool operator==(const PortAccess&) const = default;
};

std::vector<PortAccess> read_port_trace(const std::string& path);

// The accesses of each run the markers enclose, in order.
std::vector<std::vector<PortAccess>> marked_runs(const std::vector<PortAccess>& trace);

// The program's own part of a run: from its first data write to its last one. Before and after
// it lie the driver's claim and release of the port (ppdev), which touch only the control port.
std::vector<PortAccess> program_part(const std::vector<PortAccess>& run);

// The accesses of a scoreboard-sim trace ("D 0A", "C FF", "S 7F" lines).
std::vector<PortAccess> simulated_accesses(const std::string& trace);

// Those of one line ('D', 'C' or 'S').
std::vector<PortAccess> only(const std::vector<PortAccess>& accesses, char line);

std::string describe(const PortAccess& access);

}  // namespace sb::vm
