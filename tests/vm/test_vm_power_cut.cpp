// Power cuts: countup-console on the virtual PC with --resume, --log and --record on ext4 on
// the guest's own disk, the clock running and points scored, and the power cut at a random
// moment by killing QEMU. Before the next boot the host replays the journal and checks the file
// system (e2fsck -fn clean), the match file must be accepted, the recording and the log must be
// readable by scoreboard-sim and scoreboard-report; the next boot resumes the match from that
// file (its recording's field lines are the file's, the clock stopped), and the loss is what
// the program had not yet made durable: the match clock from the file's last tick to the cut
// (on the guest's clock), the points typed that the file lacks.
//
// Then the stricter cut of a disk with a write cache: QEMU logs every write and flush the guest
// gave its disk, and the disk is rebuilt as a cut would leave it at every flush point and at
// random points between, with only a random half of the writes since the last flush: there
// too the file system must check clean and the match file be accepted.
//
// SB_VM_CUTS sets the number of cuts of each kind (10 without it; bench/run runs 1000).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "disk_image.h"
#include "guest_jobs.h"
#include "match_fields.h"
#include "tool_runner.h"
#include "virtual_pc.h"
#include "write_log.h"

namespace sb::vm {
namespace {

constexpr const char* program = "countup-console";

int cuts_of_each_kind() {
  const char* text = std::getenv("SB_VM_CUTS");
  return text != nullptr ? std::max(1, std::atoi(text)) : 10;
}

// Hundredths of a second since midnight of a "HH:MM:SS.fraction" time.
double day_seconds(const std::string& text) {
  unsigned hours = 0, minutes = 0;
  double seconds = 0;
  std::sscanf(text.c_str(), "%u:%u:%lf", &hours, &minutes, &seconds);
  return hours * 3600.0 + minutes * 60.0 + seconds;
}

double host_day_seconds() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::fmod(std::chrono::duration<double>(now).count(), 86400.0);
}

// The complete lines of a text a cut may have left with a partial last line.
std::string whole_lines(const std::string& text) { return text.substr(0, text.rfind('\n') + 1); }

std::string job_for_boot(const std::string& folder, int boot) {
  const GuestRun run{"boot" + std::to_string(boot), program,
                     "--port ppdev:/dev/parport0 --speaker none --resume $disk/match --log "
                     "$disk/match.log"};
  // The guest's clock, against which the host measures the moment of the cut.
  std::string job = job_prelude(folder) + "export disk=$out/disk\nmount -t ext4 /dev/vda $disk\n" +
                    "date -u +%H:%M:%S.%N >$out/clock.new && mv $out/clock.new $out/clock" +
                    std::to_string(boot) + "\n";
  // The recording goes onto the guest's disk; the host hears when the program ticks.
  std::string lines = job_run(run, folder);
  const std::string host_record = folder + "/" + run.name + ".rec";
  lines.replace(lines.find(host_record), host_record.size(), "$disk/" + run.name + ".rec");
  job += "(while ! grep -qs '^tick' $disk/" + run.name +
         ".rec; do sleep 0.1; done; echo >$out/ticking" + std::to_string(boot) + ") &\n" + lines;
  return job;
}

TEST(PowerCut, TheMatchSurvivesEveryCut) {
  const int cuts = cuts_of_each_kind();
  const std::string folder = test_folder("power_cut");
  std::filesystem::create_directories(folder + "/disk");
  const std::string image = folder + "/disk.img";
  ASSERT_TRUE(make_ext4(image, 32));
  std::mt19937 random(20261220u);
  std::uniform_int_distribution<int> run_ms(300, 2500);

  int survived = 0;
  double longest_clock_loss = 0;
  int most_points_lost = 0;
  MatchFields saved;  // the match file after the last cut
  int points_typed = 0;
  std::vector<std::string> boot_images;  // the disk before each boot, for the stricter cuts
  std::vector<std::string> write_logs;
  for (int boot = 1; boot <= cuts + 1; ++boot) {
    const std::string before = folder + "/before" + std::to_string(boot) + ".img";
    std::filesystem::copy_file(image, before, std::filesystem::copy_options::overwrite_existing);
    const std::string log = folder + "/writes" + std::to_string(boot) + ".log";
    std::remove(log.c_str());
    write_file(log, "");
    VirtualPc pc({.folder = folder,
                  .job = job_for_boot(folder, boot),
                  .disk = image,
                  .disk_write_log = log});
    const std::string clock = folder + "/clock" + std::to_string(boot);
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(clock); }, Seconds(90)))
        << "boot " << boot << ": the job never started\n"
        << pc.serial();
    const double guest_ahead = day_seconds(read_file(clock)) - host_day_seconds();
    const std::string ticking = folder + "/ticking" + std::to_string(boot);
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(ticking); }, Seconds(90)))
        << "boot " << boot << ": the program never ticked\n"
        << read_file(folder + "/boot" + std::to_string(boot) + ".err") << pc.serial();
    // The last boot only shows the resumed match, once its recording has been synced.
    if (boot > cuts) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    } else {
      pc.send_keys({"a", "spc", "f1", "f5", "f2"});
      points_typed += 4;
      std::this_thread::sleep_for(std::chrono::milliseconds(run_ms(random)));
    }
    pc.cut_power();
    const double cut_at = host_day_seconds() + guest_ahead;
    boot_images.push_back(before);
    write_logs.push_back(log);

    const FsCheck check = replay_journal_and_check(image);
    EXPECT_TRUE(check.clean) << "after boot " << boot << ":\n" << check.report;
    const std::string name = "boot" + std::to_string(boot);
    const ImageFile recording = read_from_image(image, "/" + name + ".rec");
    ASSERT_TRUE(recording.found) << name << ": no recording on the disk";
    if (boot > 1) {
      const MatchFields resumed = resumed_fields(recording.bytes);
      EXPECT_EQ(match_part(resumed), match_part(saved))
          << name << " resumed another match than the match file held";
      EXPECT_EQ(resumed.count("running") ? resumed.at("running") : -1, 0)
          << name << ": the resumed clock runs";
    }
    if (boot > cuts) break;

    const ImageFile file = read_from_image(image, "/match");
    ASSERT_TRUE(file.found) << name << ": no match file";
    const DecodedMatch decoded = decode_match_file(file.bytes);
    ASSERT_TRUE(decoded.match) << name << ": the match file is refused: " << decoded.error;
    saved = fields_of(*decoded.match);

    // The recording as the power left it: the simulator replays its whole lines; a last line
    // the cut broke is said so and never taken as data.
    const sb::testing::ToolRun cut_replay =
        sb::testing::run_scoreboard_sim_script({"--no-port"}, program, recording.bytes);
    if (!recording.bytes.empty() && recording.bytes.back() != '\n') {
      EXPECT_NE(cut_replay.status, 0) << name << ": a cut last line taken as data";
    }
    const sb::testing::ToolRun replay = sb::testing::run_scoreboard_sim_script(
        {"--no-port"}, program, whole_lines(recording.bytes) + "");
    EXPECT_EQ(replay.status, 0) << name << ": the recording's whole lines: " << replay.err;
    // The loss: the match clock from the last tick the file holds to the cut, while it ran;
    // the points typed that the file does not hold.
    const double clock_loss =
        saved["running"] == 1
            ? cut_at - (saved["wall_time.hour"] * 3600.0 + saved["wall_time.minute"] * 60.0 +
                        saved["wall_time.second"] + saved["wall_time.hundredths"] / 100.0)
            : 0;
    const int points_lost = points_typed - (saved["home_score"] + saved["guest_score"]);
    std::cout << "vm power cut: " << name << ": " << clock_loss << " s of match clock and "
              << points_lost << " points lost\n";
    EXPECT_GE(clock_loss, -0.2) << name << ": the match file holds a tick after the cut";
    longest_clock_loss = std::max(longest_clock_loss, clock_loss);
    most_points_lost = std::max(most_points_lost, points_lost);

    const ImageFile match_log = read_from_image(image, "/match.log");
    ASSERT_TRUE(match_log.found) << name << ": no match log";
    const std::string log_copy = folder + "/match.log";
    write_file(log_copy, match_log.bytes);
    const CommandRun report = run_command({SB_REPORT_PATH, log_copy});
    EXPECT_EQ(report.status, 0) << name << ": scoreboard-report: " << report.err;
    survived += check.clean && decoded.match ? 1 : 0;
  }
  std::cout << "vm power cut (QEMU killed): " << survived << " of " << cuts
            << " cuts survived; longest loss " << longest_clock_loss
            << " s of match clock, at most " << most_points_lost << " points\n";
  EXPECT_EQ(survived, cuts);

  // The stricter cuts, out of the boots' write logs: at every flush point and between them.
  std::vector<std::pair<std::size_t, std::size_t>> points;  // (boot, entry)
  std::vector<std::vector<LoggedWrite>> logs;
  for (std::size_t b = 0; b < write_logs.size(); ++b) {
    logs.push_back(read_write_log(write_logs[b]));
    for (std::size_t entry : flush_points(logs.back())) points.push_back({b, entry + 1});
    for (int extra = 0; extra < 3 && !logs.back().empty(); ++extra) {
      points.push_back(
          {b, std::uniform_int_distribution<std::size_t>(1, logs.back().size())(random)});
    }
  }
  ASSERT_FALSE(points.empty()) << "no write was logged";
  std::shuffle(points.begin(), points.end(), random);
  if (points.size() > static_cast<std::size_t>(cuts)) points.resize(static_cast<std::size_t>(cuts));
  int strict_survived = 0;
  const std::string cut = folder + "/cut.img";
  for (const auto& [b, end] : points) {
    cut_image(boot_images[b], logs[b], end, random, cut);
    const FsCheck check = replay_journal_and_check(cut);
    const ImageFile file = read_from_image(cut, "/match");
    const bool accepted = file.found && decode_match_file(file.bytes).match.has_value();
    // Before the first boot's first save there is no match file yet: a fresh start.
    const bool none_yet = !file.found && b == 0;
    EXPECT_TRUE(check.clean) << "boot " << b + 1 << ", cut before write " << end << ":\n"
                             << check.report;
    EXPECT_TRUE(accepted || none_yet)
        << "boot " << b + 1 << ", cut before write " << end << ": the match file is "
        << (file.found ? "refused" : "gone");
    strict_survived += check.clean && (accepted || none_yet) ? 1 : 0;
  }
  std::cout << "vm power cut (unflushed writes lost): " << strict_survived << " of "
            << points.size() << " cuts survived\n";
}

}  // namespace
}  // namespace sb::vm
