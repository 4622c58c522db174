// The match report against the board, measured on the real program: countup-console with
// --resume and --log, points scored at random moments and the program killed (SIGKILL) at a
// random moment after them, then started again, over and over. After each start the board goes
// on from the match file; scoreboard-report on the log must end on that score. Then the same
// with the log on a disk that fills in the middle of a line (the full-disk stand-in, 60 bytes of
// room) while points are scored, and clears: the report must end on the score of the match file
// after "x".
//
//   sb-bench-report-truth --binary PATH --report PATH [--runs N] [--full-disk-library PATH]
//
// Prints how many reports were compared and how many were wrong; exits 1 when one was wrong, the
// log and the match file kept in a folder it names.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "console_session.h"
#include "figures.h"

namespace sb::bench {
namespace {

using namespace std::chrono_literals;
constexpr const char* home_point_key = "\033OP";     // F1
constexpr const char* guest_point_key = "\033[15~";  // F5

struct Score {
  int home = -1;
  int guest = -1;
  friend bool operator==(const Score&, const Score&) = default;
};

std::string text_of(const std::filesystem::path& file) {
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

// The score the match file keeps: the board's after the next start.
Score saved_score(const std::filesystem::path& match_file) {
  if (!std::filesystem::exists(match_file)) return {0, 0};  // a new match
  Score score;
  std::istringstream lines(text_of(match_file));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("field home_score ", 0) == 0) score.home = std::stoi(line.substr(17));
    if (line.rfind("field guest_score ", 0) == 0) score.guest = std::stoi(line.substr(18));
  }
  return score;
}

// The final score scoreboard-report reads off the log.
Score reported_score(const std::string& report_tool, const std::filesystem::path& log) {
  const std::string command = report_tool + " " + log.string() + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  Score score;
  if (!pipe) return score;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    const std::string_view text = line;
    if (!text.starts_with("Final score: Home ")) continue;
    std::sscanf(line, "Final score: Home %d-%d", &score.home, &score.guest);
  }
  return score;
}

std::size_t starts_in(const std::filesystem::path& log) {
  std::size_t starts = 0;
  std::istringstream lines(text_of(log));
  for (std::string line; std::getline(lines, line);) {
    starts += line.find("\"kind\":\"start\"") != std::string::npos;
  }
  return starts;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds within) {
  const auto give_up = std::chrono::steady_clock::now() + within;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

struct Tally {
  int compared = 0;
  int wrong = 0;
  void compare(const char* when, Score report, Score board) {
    ++compared;
    if (report == board) return;
    ++wrong;
    std::fprintf(stderr, "report_truth: %s: the report says %d-%d, the board %d-%d\n", when,
                 report.home, report.guest, board.home, board.guest);
  }
};

std::unique_ptr<ConsoleSession> start(const std::string& binary,
                                      const std::filesystem::path& folder,
                                      const std::filesystem::path& log) {
  return std::make_unique<ConsoleSession>(
      binary,
      std::vector<std::string>{"--speaker", "none", "--resume", (folder / "match").string(),
                               "--log", log.string()},
      40, 100);
}

// Runs of the program, each killed at a random moment after a few points; after each start the
// report on the log is set against the score the board went on from.
void killed_runs(const std::string& binary, const std::string& report_tool, int runs,
                 const std::filesystem::path& folder, Tally& tally) {
  const std::filesystem::path log = folder / "match.log";
  std::mt19937 random(20270115);
  std::uniform_int_distribution<int> points(1, 4);
  std::uniform_int_distribution<int> pause_ms(0, 60);
  for (int run = 0; run < runs; ++run) {
    const std::size_t starts_before = starts_in(log);
    auto session = start(binary, folder, log);
    if (!wait_until([&] { return starts_in(log) > starts_before; }, 10s)) {
      std::fprintf(stderr, "report_truth: run %d: the program did not start\n", run);
      ++tally.wrong;
      return;
    }
    // The board goes on from the match file: the report must say so.
    tally.compare("after a start", reported_score(report_tool, log), saved_score(folder / "match"));
    session->type("a");
    for (int point = points(random); point > 0; --point) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
      session->type(point % 2 == 0 ? guest_point_key : home_point_key);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    kill(session->pid(), SIGKILL);
    session.reset();
  }
}

// The log's disk full for a while in the middle of a line, then clear; "x" at the end.
void full_disk_run(const std::string& binary, const std::string& report_tool,
                   const std::string& full_disk_library, const std::filesystem::path& folder,
                   Tally& tally) {
  const std::filesystem::path disk = folder / "disk";
  std::filesystem::create_directories(disk);
  const std::filesystem::path log = disk / "match.log";
  const std::filesystem::path full = folder / "full";
  setenv("LD_PRELOAD", full_disk_library.c_str(), 1);
  setenv("SB_FULL_DISK_DIR", disk.c_str(), 1);
  setenv("SB_FULL_DISK_WHILE", full.c_str(), 1);
  setenv("SB_FULL_DISK_ROOM", "60", 1);
  auto session = start(binary, folder, log);
  unsetenv("LD_PRELOAD");
  wait_until([&] { return starts_in(log) > 0; }, 10s);
  session->type("a");
  for (int round = 0; round < 3; ++round) {
    std::ofstream(full).close();
    for (int point = 0; point < 3; ++point) {
      session->type(point % 2 == 0 ? home_point_key : guest_point_key);
      std::this_thread::sleep_for(300ms);
    }
    std::filesystem::remove(full);
    std::this_thread::sleep_for(1500ms);  // the log writes again within a second
    session->type(home_point_key);
    std::this_thread::sleep_for(300ms);
  }
  session->end_by("x", 0, 10);
  tally.compare("after a full disk that cleared", reported_score(report_tool, log),
                saved_score(folder / "match"));
}

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  std::string binary;
  std::string report_tool;
  std::string full_disk_library;
  int runs = 200;
  for (int arg = 1; arg + 1 < argc; arg += 2) {
    const std::string_view name = argv[arg];
    if (name == "--binary") binary = argv[arg + 1];
    if (name == "--report") report_tool = argv[arg + 1];
    if (name == "--runs") runs = std::atoi(argv[arg + 1]);
    if (name == "--full-disk-library") full_disk_library = argv[arg + 1];
  }
  if (binary.empty() || report_tool.empty() || runs < 1) {
    std::fprintf(stderr,
                 "usage: sb-bench-report-truth --binary PATH --report PATH [--runs N] "
                 "[--full-disk-library PATH]\n");
    return 2;
  }
  char name[] = "/tmp/sb-report-truth-XXXXXX";
  const std::filesystem::path folder = mkdtemp(name);
  sb::bench::Tally killed;
  sb::bench::killed_runs(binary, report_tool, runs, folder, killed);
  sb::bench::print_figure("report_truth.killed_runs", runs, "runs");
  sb::bench::print_figure("report_truth.killed.reports_compared", killed.compared, "reports");
  sb::bench::print_figure("report_truth.killed.reports_wrong", killed.wrong, "reports");
  sb::bench::Tally full;
  if (!full_disk_library.empty()) {
    const std::filesystem::path disk_folder = folder / "full-disk";
    std::filesystem::create_directories(disk_folder);
    sb::bench::full_disk_run(binary, report_tool, full_disk_library, disk_folder, full);
    sb::bench::print_figure("report_truth.full_disk.reports_compared", full.compared, "reports");
    sb::bench::print_figure("report_truth.full_disk.reports_wrong", full.wrong, "reports");
  }
  const bool good = killed.wrong == 0 && full.wrong == 0;
  if (good) {
    std::filesystem::remove_all(folder);
  } else {
    std::fprintf(stderr, "report_truth: the logs and match files are kept in %s\n", folder.c_str());
  }
  return good ? 0 : 1;
}
