// The keyboard and the screen of a real text console: countdown-console on the virtual PC's
// tty1 (TERM=linux, the VGA console with its own code page 437 font), its keys typed as scan
// codes through QEMU's monitor and the kernel's keyboard driver, the screen read from
// /dev/vcsa1, character and attribute of every cell (of a blank one its background, all that
// shows), and compared with the simulator's dump of the program's own recording up to the tick
// that the screen shows. The program is stopped
// while the guest reads the screen, so that the dump never holds half a refresh.

#include <gtest/gtest.h>

#include <iostream>
#include <thread>

#include "console_cells.h"
#include "guest_jobs.h"
#include "tool_runner.h"
#include "virtual_pc.h"

namespace sb::vm {
namespace {

struct KeyStep {
  const char* what;
  std::vector<std::string> keys;
};

const std::vector<KeyStep> steps{
    {"the console drawn", {}},
    {"points and fouls", {"f1", "f1", "f5", "f2", "f6", "f3", "f4", "f8", "f7"}},
    {"three entries", {"p", "1", "2", "m", "3", "0", "t", "2", "5"}},
    {"the clock running, the attack clock's arrows", {"spc", "left", "right", "a", "7"}},
    {"stopped, a point taken back, the next period, the horn", {"spc", "f5", "ctrl-z", "f", "ret"}},
};

// The recording's word for a key typed by its name in QEMU's monitor.
std::string script_word(const std::string& key) {
  if (key == "spc") return "space";
  if (key == "ret") return "enter";
  if (key.size() == 2 && key[0] == 'f') return "F" + key.substr(1);
  if (key == "ctrl-z") return "0x1A";
  return key;
}

std::vector<std::string> recorded_keys(const std::string& recording) {
  std::vector<std::string> keys;
  for (const std::string& line : sb::testing::lines_of(recording)) {
    if (line.starts_with("key ")) keys.push_back(line.substr(4));
  }
  return keys;
}

std::string first_difference(const std::vector<std::string>& seen,
                             const std::vector<std::string>& wanted) {
  for (std::size_t i = 0; i < seen.size() && i < wanted.size(); ++i) {
    if (seen[i] != wanted[i]) return "console: " + seen[i] + "\nreplay:  " + wanted[i];
  }
  return "lines: " + std::to_string(seen.size()) + " against " + std::to_string(wanted.size());
}

TEST(ConsoleOnRealKernel, EveryCellEqualsTheReplayOfTheRecording) {
  const std::string folder = test_folder("console");
  const GuestRun run{"console", "countdown-console",
                     "--port ppdev:/dev/parport0 --speaker none --undo"};
  const std::string job = job_prelude(folder) + "(\n" + job_run(run, folder) + ") &\n" +
                          "while [ ! -e \"$out/console.status\" ]; do\n"
                          "  if [ -e \"$out/snapshot.want\" ]; then\n"
                          "    rm -f \"$out/snapshot.want\"\n"
                          "    pid=$(pidof countdown-console)\n"
                          "    kill -STOP $pid; sleep 0.3\n"
                          "    cat /dev/vcsa1 >\"$out/snapshot.new\"\n"
                          "    kill -CONT $pid\n"
                          "    mv \"$out/snapshot.new\" \"$out/snapshot\"\n"
                          "  fi\n"
                          "  sleep 0.05\n"
                          "done\n"
                          "cat /dev/vcsa1 >\"$out/after-exit.vcsa\"\n";
  VirtualPc pc({.folder = folder, .job = job});
  ASSERT_TRUE(wait_for_ticks(pc, run, Seconds(90)))
      << read_file(folder + "/console.err") << pc.serial();
  std::size_t cells = 0;
  for (const KeyStep& step : steps) {
    pc.send_keys(step.keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::remove((folder + "/snapshot").c_str());
    write_file(folder + "/snapshot.want", "");
    ASSERT_TRUE(wait_until([&] { return !read_file(folder + "/snapshot").empty(); }, Seconds(20)))
        << step.what;
    const std::vector<std::string> screen = console_dump_lines(read_file(folder + "/snapshot"));
    ASSERT_EQ(screen.size(), 50u) << step.what << ": /dev/vcsa1 is not an 80 x 25 screen";
    const std::string time = shown_time(screen);
    ASSERT_FALSE(time.empty()) << step.what << ": no time line\n" << screen[0];
    std::string part;
    ASSERT_TRUE(wait_until(
        [&] {
          return !(part = recording_up_to_tick(read_file(folder + "/console.rec"), time)).empty();
        },
        Seconds(10)))
        << step.what << ": the recording holds no tick at " << time;
    const sb::testing::ToolRun replay = sb::testing::run_scoreboard_sim_script(
        {"--no-port"}, run.program, part + "dump screen\ndump attrs\n");
    const std::vector<std::string> seen = as_seen(screen);
    const std::vector<std::string> wanted = as_seen(simulated_dump_lines(replay.out));
    EXPECT_EQ(seen, wanted) << step.what << " (the tick at " << time << ")\n"
                            << first_difference(seen, wanted);
    cells += 80 * 25;
  }
  pc.send_keys({"x"});
  ASSERT_EQ(wait_for_exit(pc, run, Seconds(60)), 0) << read_file(folder + "/console.err");
  ASSERT_TRUE(pc.wait_power_off(Seconds(60)));
  // Every key reached the program as the key it is: the replay shows what the program read, so
  // a key the console's terminal description maps wrongly is caught here.
  std::vector<std::string> typed;
  for (const KeyStep& step : steps) {
    for (const std::string& key : step.keys) typed.push_back(script_word(key));
  }
  typed.push_back("x");
  EXPECT_EQ(recorded_keys(read_file(folder + "/console.rec")), typed);
  // After "x" the screen is cleared; the host then gives the terminal back in its own colours
  // (the console's 0x07), so only the characters are the program's.
  const sb::testing::ToolRun replay = sb::testing::run_scoreboard_sim_script(
      {"--no-port"}, run.program, read_file(folder + "/console.rec") + "dump screen\n");
  std::vector<std::string> after = console_dump_lines(read_file(folder + "/after-exit.vcsa"));
  after.resize(std::min<std::size_t>(after.size(), 25));
  EXPECT_EQ(after, simulated_dump_lines(replay.out)) << "after x";
  std::cout << "vm console: " << cells << " cells compared, character and attribute, in "
            << steps.size() << " screens of countdown-console on tty1, and the 2000 characters "
            << "after x\n";
}

}  // namespace
}  // namespace sb::vm
