// A PC that boots into the match: the virtual PC boots a Debian root with systemd and the
// project's Debian package installed (make-appliance-root), as a club sets it up:
//
// 1. The first boot is a bare one: tty1 shows its login prompt. Then, as the set-up says,
//    `systemctl enable --now scoreboard@countup-console`; the program takes tty1, keys start
//    the clock and score points, and once the match file holds them the power is cut.
// 2. The file system checks clean, and the match file holds the running clock and the points.
// 3. The next boot shows that match on tty1 by itself, its clock stopped, with nobody touching a
//    key: the screen, cell for cell, is the simulator's replay of the program's own recording,
//    which starts with the match file's fields. The time from power-on to that screen is the
//    appliance's figure, beside the bare boot's time to its login prompt.
// 4. The unit's tick runs at real-time priority as the user scoreboard; a crash (SIGSEGV)
//    restarts the program; "x" gives tty1 back to the login prompt.
// 5. A login through PAM (login -f, as a getty's autologin does it) of a member of the group
//    scoreboard gets real-time priority for its tick from the package's limits file; an
//    outsider's does not.
// The guest's eye (sb-vm-eye) only watches tty1 and runs the test's shell scripts as root.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>

#include "console_cells.h"
#include "disk_image.h"
#include "guest_eye.h"
#include "match_fields.h"
#include "tool_runner.h"
#include "virtual_pc.h"

namespace sb::vm {
namespace {

constexpr const char* program = "countup-console";
constexpr const char* unit = "scoreboard@countup-console";
const std::string state = "/var/lib/scoreboard/countup-console";

// One "tick USER POLICY PRIORITY rtprio N memlock N locked N kB" line for each running
// countup-console: its tick thread's scheduling and its process's limits.
const std::string tick_policies =
    "for pid in $(pidof countup-console); do\n"
    "  for task in /proc/$pid/task/*; do\n"
    "    [ \"$(cat $task/comm)\" = sb-tick ] || continue\n"
    "    policy=$(chrt -p ${task##*/} | sed -n 's/.*policy: *//p')\n"
    "    priority=$(chrt -p ${task##*/} | sed -n 's/.*priority: *//p')\n"
    "    rtprio=$(sed -n 's/^Max realtime priority *\\([^ ]*\\).*/\\1/p' /proc/$pid/limits)\n"
    "    memlock=$(sed -n 's/^Max locked memory *\\([^ ]*\\).*/\\1/p' /proc/$pid/limits)\n"
    "    locked=$(sed -n 's/^VmLck:[[:space:]]*//p' /proc/$pid/status)\n"
    "    echo \"tick $(stat -c %U /proc/$pid) $policy $priority rtprio $rtprio memlock $memlock "
    "locked $locked\"\n"
    "  done\n"
    "done\n";

std::string package_path() {
  for (const auto& entry : std::filesystem::directory_iterator(SB_PACKAGE_FOLDER)) {
    if (entry.path().extension() == ".deb") return entry.path().string();
  }
  return {};
}

bool shows_program(const SeenScreen& screen) { return !shown_time(screen.dump).empty(); }
bool shows_login(const SeenScreen& screen) { return screen.shows("login:"); }

// The row where the host says that it resumed a saved match: its own words, drawn beside the
// program's screen, which the replay of the program's recording does not hold.
constexpr std::size_t notice_row = 18;
constexpr const char* resumed_notice = "Resumed saved match - clock stopped";

// The program's screen of a resumed match: every cell but the notice row's equal to the replay
// of its recording up to the tick the screen shows, and the notice row saying so.
bool shows_resumed_match(const SeenScreen& screen, const std::string& recording) {
  const std::string part = recording_up_to_tick(recording, shown_time(screen.dump));
  if (part.empty()) return false;
  const sb::testing::ToolRun replay = sb::testing::run_scoreboard_sim_script(
      {"--no-port"}, program, part + "dump screen\ndump attrs\n");
  const std::vector<std::string> wanted = as_seen(simulated_dump_lines(replay.out));
  const std::vector<std::string> seen = as_seen(screen.dump);
  if (wanted.size() != seen.size() || wanted.size() != 50) return false;
  for (std::size_t line = 0; line < wanted.size(); ++line) {
    if (line % 25 != notice_row && wanted[line] != seen[line]) return false;
  }
  return screen.dump[notice_row].find(resumed_notice) != std::string::npos;
}

std::string screen_text(const SeenScreen& screen) {
  std::string text;
  for (const std::string& row : screen.dump) {
    if (row.starts_with("screen |")) text += row + "\n";
  }
  return text;
}

// A property of the unit as systemctl shows it.
std::string unit_property(GuestEye& eye, const std::string& name) {
  const std::string answer = eye.ask("systemctl show --value -p " + name + " " + unit);
  return answer.substr(0, answer.find('\n'));
}

struct Timing {
  double guest = 0;  // seconds since the guest's kernel started, when the eye saw the screen
  double host = 0;   // seconds since QEMU started, when the screen reached the host
};

// The host's time of a screen: when its file was written, from the moment QEMU started.
Timing timing(const VirtualPc& pc, const std::string& folder, const SeenScreen& screen) {
  struct stat written {};
  stat((folder + "/screen" + std::to_string(screen.number) + ".vcsa").c_str(), &written);
  const double written_at = static_cast<double>(written.st_mtim.tv_sec) +
                            static_cast<double>(written.st_mtim.tv_nsec) / 1e9;
  const double now = Seconds(std::chrono::system_clock::now().time_since_epoch()).count();
  const double running = Seconds(std::chrono::steady_clock::now() - pc.started()).count();
  return {screen.uptime, written_at - (now - running)};
}

TEST(Appliance, BootsIntoTheMatchAndResumesItAfterAPowerCut) {
  const std::string folder = test_folder("appliance");
  const std::string deb = package_path();
  ASSERT_FALSE(deb.empty()) << "no package in " << SB_PACKAGE_FOLDER;
  const std::string image = folder + "/disk.img";
  const CommandRun made =
      run_command({SB_VM_TOOLS "/make-appliance-root", SB_VM_CACHE, deb, SB_VM_EYE, image});
  if (made.status == 77) GTEST_SKIP() << made.err;
  ASSERT_EQ(made.status, 0) << made.out << made.err;

  // The first boot, bare: the login prompt on tty1.
  Timing bare;
  {
    GuestEye eye(folder);
    VirtualPc pc({.folder = folder, .root_image = image});
    const std::optional<SeenScreen> login = eye.wait_for_screen(shows_login, 0, Seconds(120));
    ASSERT_TRUE(login) << "no login prompt on tty1\n" << pc.serial();
    bare = timing(pc, folder, *login);
    const std::string enabled = eye.ask("systemctl enable --now " + std::string(unit));
    ASSERT_NE(enabled.find("status 0"), std::string::npos) << enabled;
    ASSERT_TRUE(eye.wait_for_screen(shows_program, login->number, Seconds(60)))
        << "the program never showed on tty1\n"
        << eye.ask("systemctl status " + std::string(unit) + "; journalctl -b -u " + unit);
    // The first key after the start is only looked at for "x"; then the clock starts, and
    // the home team scores 1 and 2, the guests 1.
    pc.send_keys({"a", "spc", "f1", "f5", "f2"});
    // The cut comes once the match file holds the running clock and the points.
    MatchFields seen;
    wait_until(
        [&] {
          eye.ask("cat " + state + "/match >match.seen");
          const DecodedMatch decoded = decode_match_file(read_file(folder + "/match.seen"));
          if (decoded.match) seen = fields_of(*decoded.match);
          return seen["running"] == 1 && seen["home_score"] == 3 && seen["guest_score"] == 1;
        },
        Seconds(30));
    pc.cut_power();
  }

  const FsCheck check = replay_journal_and_check(image);
  EXPECT_TRUE(check.clean) << check.report;
  const ImageFile file = read_from_image(image, state + "/match");
  ASSERT_TRUE(file.found) << "no match file after the cut";
  const DecodedMatch decoded = decode_match_file(file.bytes);
  ASSERT_TRUE(decoded.match) << "the match file is refused: " << decoded.error;
  const MatchFields saved = fields_of(*decoded.match);
  EXPECT_EQ(saved.at("running"), 1) << "the clock ran at the cut";
  EXPECT_EQ(saved.at("home_score"), 3);
  EXPECT_EQ(saved.at("guest_score"), 1);

  // The next boot, nobody touching a key.
  GuestEye eye(folder);
  VirtualPc pc({.folder = folder, .root_image = image});
  const std::optional<SeenScreen> first = eye.wait_for_screen(shows_program, 0, Seconds(120));
  ASSERT_TRUE(first) << "the program never showed on tty1\n" << pc.serial();
  std::string recording;
  std::optional<SeenScreen> resumed;
  wait_until(
      [&] {
        eye.ask("cat " + state + "/match.rec >resumed.rec");
        recording = read_file(folder + "/resumed.rec");
        resumed = eye.wait_for_screen(
            [&](const SeenScreen& screen) {
              return shows_program(screen) && shows_resumed_match(screen, recording);
            },
            first->number - 1, Seconds(0));
        return resumed.has_value();
      },
      Seconds(30));
  ASSERT_TRUE(resumed) << "no screen of the program shows the resumed match of its recording\n"
                       << screen_text(*first) << recording;
  const Timing appliance = timing(pc, folder, *resumed);
  EXPECT_EQ(match_part(resumed_fields(recording)), match_part(saved))
      << "the program resumed another match than the match file held";
  EXPECT_EQ(resumed_fields(recording)["running"], 0) << "the resumed clock runs";
  EXPECT_EQ(recording.find("\nkey "), std::string::npos) << "a key reached the program";

  // The unit's tick: real-time priority through the unit's limits, as the user scoreboard.
  const std::string unit_tick = answer_line(eye.ask(tick_policies), "tick");
  EXPECT_TRUE(unit_tick.starts_with("scoreboard SCHED_FIFO 11 rtprio 20 memlock 16777216"))
      << unit_tick;

  // A crash: systemd starts the program again, and it shows the same match, from the match
  // file again: its screen is the replay of the new recording (the crashed one's moved aside).
  const std::string crashed_pid = unit_property(eye, "MainPID");
  const int crashed_at = eye.last_screen();
  eye.ask("kill -SEGV " + crashed_pid);
  const bool restarted = wait_until(
      [&] {
        const std::string pid = unit_property(eye, "MainPID");
        return unit_property(eye, "NRestarts") == "1" && pid != "0" && pid != crashed_pid;
      },
      Seconds(60));
  ASSERT_TRUE(restarted) << "no restart after SIGSEGV\n"
                         << eye.ask("systemctl status " + std::string(unit));
  std::string restarted_recording;
  std::optional<SeenScreen> again;
  wait_until(
      [&] {
        eye.ask("cat " + state + "/match.rec >restarted.rec");
        restarted_recording = read_file(folder + "/restarted.rec");
        again = eye.wait_for_screen(
            [&](const SeenScreen& screen) {
              return shows_program(screen) && shows_resumed_match(screen, restarted_recording);
            },
            crashed_at, Seconds(0));
        return again.has_value();
      },
      Seconds(60));
  EXPECT_TRUE(again) << "after the crash no screen shows the match resumed again\n"
                     << restarted_recording;
  EXPECT_EQ(match_part(resumed_fields(restarted_recording)), match_part(saved));

  // "x": the program ends, and tty1 shows its login prompt again.
  const int before_x = eye.last_screen();
  pc.send_keys({"x"});
  const std::optional<SeenScreen> login = eye.wait_for_screen(shows_login, before_x, Seconds(60));
  EXPECT_TRUE(login) << "no login prompt on tty1 after x\n"
                     << eye.ask("systemctl status " + std::string(unit) + " getty@tty1");
  EXPECT_EQ(unit_property(eye, "Result"), "success");
  EXPECT_EQ(unit_property(eye, "ActiveState"), "inactive");

  // Logins through PAM on two other consoles, each starting the program from its profile.
  const std::string logins = eye.ask(
      "for who in member:tty8 outsider:tty9; do\n"
      "  TERM=linux setsid sh -c \"exec login -f ${who%:*} <>/dev/${who#*:} >&0 2>&0\" &\n"
      "done\n"
      "for wait in $(seq 100); do\n"
      "  [ \"$(pidof countup-console | wc -w)\" = 2 ] && break\n"
      "  sleep 0.2\n"
      "done\n"
      "sleep 1\n" +
      tick_policies + "kill $(pidof countup-console)\n");
  const std::string member = answer_line(logins, "tick member");
  const std::string outsider = answer_line(logins, "tick outsider");
  EXPECT_TRUE(member.starts_with("SCHED_FIFO 11 rtprio 20 memlock 16777216")) << logins;
  EXPECT_TRUE(outsider.starts_with("SCHED_OTHER 0 rtprio 0")) << logins;
  pc.cut_power();

  std::cout << "vm appliance: power-on to the resumed board " << appliance.guest
            << " s on the guest's clock (" << appliance.host << " s on the host's); bare boot to "
            << "the login prompt " << bare.guest << " s (" << bare.host << " s); ratio "
            << appliance.guest / bare.guest << "\n"
            << "vm appliance: the unit's tick: " << unit_tick << "\n"
            << "vm appliance: a PAM login's tick: member " << member << "; outsider " << outsider
            << "\n";
}

}  // namespace
}  // namespace sb::vm
