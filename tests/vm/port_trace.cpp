#include "port_trace.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace sb::vm {

std::vector<PortAccess> read_port_trace(const std::string& path) {
  std::vector<PortAccess> accesses;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // "parallel_ioport_write write [SW] addr 0x00 val 0x0a"
    const std::size_t at = line.find("addr ");
    if (at == std::string::npos) continue;
    unsigned address = 0;
    unsigned value = 0;
    if (std::sscanf(line.c_str() + at, "addr %x val %x", &address, &value) != 2) continue;
    const bool write = line.find("parallel_ioport_write") != std::string::npos;
    const uint8_t byte = static_cast<uint8_t>(value);
    if (write && address == 0) accesses.push_back({'D', byte});
    if (write && address == 2) accesses.push_back({'C', byte});
    if (!write && address == 1) accesses.push_back({'S', byte});
  }
  return accesses;
}

std::vector<std::vector<PortAccess>> marked_runs(const std::vector<PortAccess>& trace) {
  std::vector<std::vector<PortAccess>> runs;
  bool inside = false;
  for (const PortAccess& access : trace) {
    if (access == PortAccess{'D', start_marker}) {
      runs.emplace_back();
      inside = true;
    } else if (access == PortAccess{'D', end_marker}) {
      inside = false;
    } else if (inside) {
      runs.back().push_back(access);
    }
  }
  return runs;
}

std::vector<PortAccess> program_part(const std::vector<PortAccess>& run) {
  std::size_t first = run.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (run[i].line != 'D') continue;
    if (first == run.size()) first = i;
    last = i + 1;
  }
  if (first == run.size()) return {};
  return {run.begin() + static_cast<std::ptrdiff_t>(first),
          run.begin() + static_cast<std::ptrdiff_t>(last)};
}

std::vector<PortAccess> simulated_accesses(const std::string& trace) {
  std::vector<PortAccess> accesses;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.size() != 4 || line[1] != ' ') continue;
    if (line[0] != 'D' && line[0] != 'C' && line[0] != 'S') continue;
    accesses.push_back({line[0], static_cast<uint8_t>(std::stoul(line.substr(2), nullptr, 16))});
  }
  return accesses;
}

std::vector<PortAccess> only(const std::vector<PortAccess>& accesses, char line) {
  std::vector<PortAccess> chosen;
  for (const PortAccess& access : accesses) {
    if (access.line == line) chosen.push_back(access);
  }
  return chosen;
}

std::string describe(const PortAccess& access) {
  char text[8];
  std::snprintf(text, sizeof text, "%c %02X", access.line, access.value);
  return text;
}

}  // namespace sb::vm
