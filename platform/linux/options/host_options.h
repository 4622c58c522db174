#pragma once
// The host's command line. The programs themselves take none: everything here chooses how the
// Linux host provides the platform (which port, which speaker, what is shown, the teams' names
// for the audience) and which host features run beside the program. The host's own options are
// parsed here; each feature's options by its row of the feature table, into its own record.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "options/feature_row.h"
#include "ports/port_choice.h"

namespace sb {

using FeatureTable = std::span<const HostFeatureRow* const>;

struct HostOptions {
  PortChoice port;                // the virtual board unless --port names a hardware port
  std::string speaker = "auto";   // "auto", "pcspkr", "alsa", "bell" or "none"
  bool show_board = false;        // draw the board below the console even where it needs more rows
  bool hold_cpu_latency = false;  // keep the processors out of deep sleep while the program runs
  // The teams' names for the audience (the web view's page and documents, the feed's state),
  // never on the board or the console; empty where none is given.
  std::string home_name;
  std::string guest_name;
  // The options of every feature this build has: one record a feature, in the table's order.
  std::vector<std::unique_ptr<FeatureOptionRecord>> features;

  // A feature's own record; every feature of the build has one.
  template <typename Record>
  const Record& of() const {
    for (const std::unique_ptr<FeatureOptionRecord>& record : features) {
      if (const auto* mine = dynamic_cast<const Record*>(record.get())) return *mine;
    }
    throw std::logic_error("no option record of this feature in this build");
  }
};

enum class HostAction : uint8_t { run, help, version, refuse };

struct ParsedCommandLine {
  HostAction action = HostAction::run;
  HostOptions options;
  std::string failure;  // for refuse: what is wrong, in one line
};

// args excludes the program name. Both "--name value" and "--name=value" are accepted. An option
// of a feature that the build does not have is refused for that, before its value is looked at.
ParsedCommandLine parse_host_options(const std::vector<std::string_view>& args,
                                     FeatureTable features);

// The usage text for --help: the host's options, then every feature's lines in the table's order.
std::string host_usage(std::string_view program, std::string_view summary, FeatureTable features);

// What follows the one-line reason of a refused command line: where the options are told.
std::string usage_pointer(std::string_view program);

inline constexpr int exit_usage = 2;

}  // namespace sb
