#include "options/host_options.h"

#include <algorithm>
#include <charconv>

#include "options/team_name.h"
#include "speakers/speaker_names.h"

namespace sb {
namespace {

bool parse_number(std::string_view text, int base, uint32_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value, base);
  return error == std::errc() && last == end;
}

// The first option given whose feature this build does not have, in the words of a refusal.
std::string built_out_option([[maybe_unused]] const HostOptions& options) {
#if !SB_HAS_RESUME
  if (options.resume_file)
    return "--resume: this build has no match file (built with SB_RESUME=OFF)";
#endif
#if !SB_HAS_WEB_VIEW
  if (options.web) return "--web: this build has no web view (built with SB_WEB_VIEW=OFF)";
  if (!options.home_name.empty() || !options.guest_name.empty()) {
    return "--home-name and --guest-name: this build has no web view (built with "
           "SB_WEB_VIEW=OFF)";
  }
#endif
#if !SB_HAS_FEED
  if (options.feed || options.log_file) {
    return "--feed and --log: this build has no match feed (built with SB_FEED=OFF)";
  }
#endif
  return {};
}

ParsedCommandLine refuse(std::string message) {
  ParsedCommandLine parsed;
  parsed.action = HostAction::refuse;
  parsed.failure = std::move(message);
  return parsed;
}

}  // namespace

std::optional<WebAddress> parse_web_address(std::string_view text) {
  WebAddress address;
  std::string_view port_text;
  if (text.starts_with("[")) {
    std::size_t close = text.find(']');
    if (close == std::string_view::npos || close == 1 || close + 1 >= text.size() ||
        text[close + 1] != ':') {
      return std::nullopt;
    }
    address.host = std::string(text.substr(1, close - 1));
    port_text = text.substr(close + 2);
  } else if (std::size_t colon = text.rfind(':'); colon == std::string_view::npos || colon == 0) {
    // "8080" or ":8080": no address given, so the view stays on this machine.
    address.host = "127.0.0.1";
    port_text = colon == 0 ? text.substr(1) : text;
  } else {
    std::string_view host = text.substr(0, colon);
    if (host.find(':') != std::string_view::npos) return std::nullopt;
    address.host = std::string(host);
    port_text = text.substr(colon + 1);
  }
  uint32_t port = 0;
  if (!parse_number(port_text, 10, port) || port == 0 || port > 65535) return std::nullopt;
  address.port = static_cast<uint16_t>(port);
  return address;
}

ParsedCommandLine parse_host_options(const std::vector<std::string_view>& args) {
  ParsedCommandLine parsed;
  std::optional<uint32_t> port_hold_ns;  // applied once the port is known, whatever the order
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help") {
      parsed.action = HostAction::help;
      return parsed;
    }
    if (arg == "--version") {
      parsed.action = HostAction::version;
      return parsed;
    }
    if (arg == "--show-board") {
      parsed.options.show_board = true;
      continue;
    }
    if (arg == "--hold-cpu-latency") {
      parsed.options.hold_cpu_latency = true;
      continue;
    }
    if (arg == "--undo") {
      parsed.options.undo = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (std::size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    const bool takes_value = name == "--port" || name == "--port-hold" || name == "--speaker" ||
                             name == "--resume" || name == "--web" || name == "--home-name" ||
                             name == "--guest-name" || name == "--feed" ||
                             name == "--feed-credentials" || name == "--feed-ca" ||
                             name == "--log" || name == "--record";
    if (!takes_value) return refuse("unknown option '" + std::string(arg) + "'");
    if (!value) {
      if (i + 1 >= args.size()) return refuse(std::string(name) + " needs a value");
      value = args[++i];
    }
    if (name == "--port") {
      Outcome<PortChoice> port = parse_port_choice(*value);
      if (!port.ok()) return refuse("--port " + port.failure());
      parsed.options.port = port.value();
    } else if (name == "--port-hold") {
      Outcome<uint32_t> hold = parse_port_hold(*value);
      if (!hold.ok()) return refuse(hold.failure());
      port_hold_ns = hold.value();
    } else if (name == "--speaker") {
      if (std::find(speaker_choices.begin(), speaker_choices.end(), *value) ==
          speaker_choices.end()) {
        return refuse("--speaker " + unknown_speaker(*value));
      }
      parsed.options.speaker = std::string(*value);
    } else if (name == "--record") {
      if (value->empty()) return refuse("--record needs a file name");
      parsed.options.record_file = std::string(*value);
    } else if (name == "--resume") {
      if (value->empty()) return refuse("--resume needs a file name");
      parsed.options.resume_file = std::string(*value);
    } else if (name == "--home-name" || name == "--guest-name") {
      if (const std::string problem = team_name_problem(*value); !problem.empty()) {
        return refuse(std::string(name) + " " + problem);
      }
      (name == "--home-name" ? parsed.options.home_name : parsed.options.guest_name) = *value;
    } else if (name == "--feed") {
      std::string error;
      parsed.options.feed = feed::parse_feed_address(*value, error);
      if (!parsed.options.feed) return refuse("--feed '" + std::string(*value) + "' " + error);
    } else if (name == "--feed-credentials" || name == "--feed-ca" || name == "--log") {
      if (value->empty()) return refuse(std::string(name) + " needs a file name");
      std::optional<std::string>& file = name == "--log"       ? parsed.options.log_file
                                         : name == "--feed-ca" ? parsed.options.feed_ca
                                                               : parsed.options.feed_credentials;
      file = std::string(*value);
    } else {
      parsed.options.web = parse_web_address(*value);
      if (!parsed.options.web) {
        return refuse("--web needs ADDRESS:PORT, for example 127.0.0.1:8080, not '" +
                      std::string(*value) + "'");
      }
    }
  }
  if (const std::string absent = built_out_option(parsed.options); !absent.empty()) {
    return refuse(absent);
  }
  if (port_hold_ns) {
    if (parsed.options.port.kind != PortChoice::Kind::ftdi) {
      return refuse("--port-hold goes with --port ftdi: the other ports write each state at once");
    }
    parsed.options.port.hold_ns = *port_hold_ns;
  }
  if ((!parsed.options.home_name.empty() || !parsed.options.guest_name.empty()) &&
      !parsed.options.web) {
    return refuse("--home-name and --guest-name go with --web: the names are shown on its page");
  }
  if ((parsed.options.feed_credentials || parsed.options.feed_ca) && !parsed.options.feed) {
    return refuse("--feed-credentials and --feed-ca go with --feed");
  }
  if (parsed.options.feed_ca && !parsed.options.feed->tls) {
    return refuse("--feed-ca is for an mqtts:// feed");
  }
  return parsed;
}

std::string host_usage(std::string_view program, std::string_view summary) {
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
#if SB_HAS_RESUME
      "  --resume FILE             keep the match in FILE, resume it at the next start\n"
#endif
#if SB_HAS_WEB_VIEW
      "  --web ADDRESS:PORT        serve a read-only view of the board and the match\n"
      "  --home-name NAME          the home team's name on the view's page (with --web)\n"
      "  --guest-name NAME         the guest team's name there; up to 32 characters,\n"
      "                            never on the board or the console\n"
#endif
#if SB_HAS_FEED
      "  --feed mqtt://HOST[:PORT]/PREFIX\n"
      "                            publish the match to an MQTT broker; mqtts:// is TLS\n"
      "  --feed-credentials FILE   the broker account, lines \"username NAME\" and\n"
      "                            \"password SECRET\", readable by its owner alone\n"
      "  --feed-ca FILE            the CA certificate to trust for an mqtts:// broker\n"
      "  --log FILE                append every match event to FILE, one JSON line each\n"
#endif
      "  --record FILE             record every input of the match in FILE, as a script\n"
      "                            that scoreboard-sim replays exactly\n"
      "  --undo                    Ctrl-Z takes back the last command that changed the\n"
      "                            match, up to 16 commands back\n"
      "  --help                    show this text and exit\n"
      "  --version                 show the version and exit\n"
      "\n"
      "\"x\" ends the program.\n";
  return text;
}

}  // namespace sb
