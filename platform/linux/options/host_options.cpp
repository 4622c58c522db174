#include "options/host_options.h"

#include <algorithm>

#include "options/team_name.h"
#include "speakers/speaker_names.h"

namespace sb {
namespace {

constexpr OptionSpelling host_spellings[] = {
    {"--port", true},        {"--port-hold", true},         {"--speaker", true},
    {"--show-board", false}, {"--hold-cpu-latency", false}, {"--home-name", true},
    {"--guest-name", true},
};

Outcome<> take_host_option(HostOptions& options, const GivenOption& given) {
  if (given.name == "--port") {
    Outcome<PortChoice> port = parse_port_choice(given.value);
    if (!port.ok()) return Outcome<>::failed("--port " + port.failure());
    const uint32_t hold_ns = options.port.hold_ns;  // --port-hold may come first
    options.port = port.value();
    options.port.hold_ns = hold_ns;
  } else if (given.name == "--port-hold") {
    Outcome<uint32_t> hold = parse_port_hold(given.value);
    if (!hold.ok()) return Outcome<>::failed(hold.failure());
    options.port.hold_ns = hold.value();
  } else if (given.name == "--speaker") {
    if (std::find(speaker_choices.begin(), speaker_choices.end(), given.value) ==
        speaker_choices.end()) {
      return Outcome<>::failed("--speaker " + unknown_speaker(given.value));
    }
    options.speaker = std::string(given.value);
  } else if (given.name == "--show-board") {
    options.show_board = true;
  } else if (given.name == "--hold-cpu-latency") {
    options.hold_cpu_latency = true;
  } else {
    if (const std::string problem = team_name_problem(given.value); !problem.empty()) {
      return Outcome<>::failed(std::string(given.name) + " " + problem);
    }
    (given.name == "--home-name" ? options.home_name : options.guest_name) = given.value;
  }
  return Done{};
}

// Where an option's spelling is found: among the host's own, or in a feature's row.
struct Found {
  const OptionSpelling* spelling = nullptr;
  std::size_t row = 0;  // the feature's row; for the host's own, the table's size
};

Found find_spelling(std::string_view name, FeatureTable features) {
  for (const OptionSpelling& spelling : host_spellings) {
    if (spelling.name == name) return {&spelling, features.size()};
  }
  for (std::size_t row = 0; row < features.size(); ++row) {
    for (const OptionSpelling& spelling : features[row]->options) {
      if (spelling.name == name) return {&spelling, row};
    }
  }
  return {};
}

ParsedCommandLine refuse(std::string message) {
  ParsedCommandLine parsed;
  parsed.action = HostAction::refuse;
  parsed.failure = std::move(message);
  return parsed;
}

}  // namespace

ParsedCommandLine parse_host_options(const std::vector<std::string_view>& args,
                                     FeatureTable features) {
  ParsedCommandLine parsed;
  // The record of each feature this build has, by its row.
  std::vector<FeatureOptionRecord*> records(features.size(), nullptr);
  for (std::size_t row = 0; row < features.size(); ++row) {
    if (!features[row]->built()) continue;
    parsed.options.features.push_back(features[row]->empty_record());
    records[row] = parsed.options.features.back().get();
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help") {
      parsed.action = HostAction::help;
      return parsed;
    }
    if (arg == "--version") {
      parsed.action = HostAction::version;
      return parsed;
    }
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (std::size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    const Found found = find_spelling(name, features);
    if (found.spelling == nullptr || (value && !found.spelling->takes_value)) {
      return refuse("unknown option '" + std::string(arg) + "'");
    }
    const bool host_own = found.row == features.size();
    if (!host_own && !features[found.row]->built()) {
      const HostFeatureRow& row = *features[found.row];
      return refuse(std::string(name) + ": this build has no " + std::string(row.missing) +
                    " (built with " + std::string(row.build_switch) + "=OFF)");
    }
    if (found.spelling->takes_value && !value) {
      if (i + 1 >= args.size()) return refuse(std::string(name) + " needs a value");
      value = args[++i];
    }
    const GivenOption given{name, value.value_or(std::string_view())};
    const Outcome<> taken =
        host_own ? take_host_option(parsed.options, given) : records[found.row]->take(given);
    if (!taken.ok()) return refuse(taken.failure());
  }
  for (const std::unique_ptr<FeatureOptionRecord>& record : parsed.options.features) {
    if (const Outcome<> judged = record->judge(); !judged.ok()) return refuse(judged.failure());
  }
  if (parsed.options.port.hold_ns != PortChoice{}.hold_ns &&
      parsed.options.port.kind != PortChoice::Kind::ftdi) {
    return refuse("--port-hold goes with --port ftdi: the other ports write each state at once");
  }
  return parsed;
}

std::string host_usage(std::string_view program, std::string_view summary, FeatureTable features) {
  std::string text;
  text += "Usage: " + std::string(program) + " [OPTION]...\n";
  // The summary broken at a blank so that every line fits a terminal of 80 columns.
  std::string line = std::string(program) + ": " + std::string(summary);
  constexpr std::size_t width = 80;
  while (line.size() > width) {
    const std::size_t blank = line.rfind(' ', width);
    if (blank == std::string::npos || blank == 0) break;
    text += line.substr(0, blank) + "\n";
    line = "  " + line.substr(blank + 1);
  }
  text += line + "\n";
  text +=
      "\n"
      "Host options:\n" +
      port_usage() +
      "  --speaker CHOICE          auto (default), pcspkr, alsa, bell or none\n"
      "  --show-board              always draw the board (the terminal needs its rows)\n"
      "  --hold-cpu-latency        keep the processors awake for ticks on time\n"
      "                            (root; costs power)\n"
      "  --home-name NAME          the home team's name for the web view and the feed\n"
      "  --guest-name NAME         the guest team's name there; up to 32 characters,\n"
      "                            never on the board or the console\n";
  for (const HostFeatureRow* row : features) {
    if (row->built()) text += row->usage;
  }
  text +=
      "  --help                    show this text and exit\n"
      "  --version                 show the version and exit\n"
      "\n"
      "\"x\" ends the program.\n";
  return text;
}

std::string usage_pointer(std::string_view program) {
  return "Try '" + std::string(program) + " --help' for the options.\n";
}

}  // namespace sb
