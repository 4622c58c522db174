#pragma once
// The host's own command-line options. The programs themselves take none: everything here
// chooses how the Linux host provides the platform (which port, which speaker, what is shown)
// and which host features run beside the program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_address.h"
#include "ports/port_choice.h"

namespace sb {

struct WebAddress {
  std::string host;  // an IPv4 address, "localhost" or a bracketed IPv6 address without brackets
  uint16_t port = 0;
};

struct HostOptions {
  PortChoice port;                // the virtual board unless --port names a hardware port
  std::string speaker = "auto";   // "auto", "pcspkr", "alsa", "bell" or "none"
  bool show_board = false;        // draw the board below the console even where it needs more rows
  bool hold_cpu_latency = false;  // keep the processors out of deep sleep while the program runs
  std::optional<std::string> resume_file;
  std::optional<WebAddress> web;
  std::string home_name;  // the teams' names for the audience page; empty where none is given
  std::string guest_name;
  std::optional<feed::FeedAddress> feed;        // --feed mqtt[s]://HOST[:PORT]/PREFIX
  std::optional<std::string> feed_credentials;  // the file with the broker account
  std::optional<std::string> feed_ca;           // the CA certificate for mqtts://
  std::optional<std::string> log_file;          // --log FILE: the match log
  std::optional<std::string> record_file;       // --record FILE: every input, as a script
  bool undo = false;                            // --undo: Ctrl-Z takes back the last command
};

enum class HostAction : uint8_t { run, help, version, refuse };

struct ParsedCommandLine {
  HostAction action = HostAction::run;
  HostOptions options;
  std::string failure;  // for refuse: what is wrong, in one line
};

// args excludes the program name. Both "--name value" and "--name=value" are accepted.
ParsedCommandLine parse_host_options(const std::vector<std::string_view>& args);

// "ADDRESS:PORT" with PORT 1..65535; "[::1]:8080" for IPv6; "PORT" or ":PORT" for 127.0.0.1.
std::optional<WebAddress> parse_web_address(std::string_view text);

// The usage text for --help and after a refused command line.
std::string host_usage(std::string_view program, std::string_view summary);

inline constexpr int exit_usage = 2;

}  // namespace sb
