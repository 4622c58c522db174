// The PC speaker: countup-horn-console with --speaker pcspkr on the virtual PC, whose emulated
// PC speaker QEMU records into a WAV file. Every tone the program asked for (the simulator's
// replay of its recording says which, and how long) is heard, in the same order, its pitch
// (from the WAV file) within 1 % and its length (from QEMU's audio timer) within one tick.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "guest_jobs.h"
#include "tool_runner.h"
#include "virtual_pc.h"
#include "wav_tones.h"

namespace sb::vm {
namespace {

constexpr double tick_s = 0.0549;

TEST(SpeakerOnRealKernel, EveryBeepHasItsPitchAndLength) {
  const std::string folder = test_folder("speaker");
  const GuestRun run{"speaker", "countup-horn-console",
                     "--port ppdev:/dev/parport0 --speaker pcspkr"};
  // The path udev would give the PC speaker's input device.
  const std::string link =
      "for event in /sys/class/input/event*; do\n"
      "  if grep -q 'PC Speaker' $event/device/name; then\n"
      "    mkdir -p /dev/input/by-path\n"
      "    ln -sf ../$(basename $event) /dev/input/by-path/platform-pcspkr-event-spkr\n"
      "  fi\n"
      "done\n";
  VirtualPc pc({.folder = folder,
                .job = job_prelude(folder) + link + job_run(run, folder),
                .speaker_wav = true});
  ASSERT_TRUE(wait_for_ticks(pc, run, Seconds(90))) << read_file(folder + "/speaker.err");
  // The first key, which the key loop takes for itself; a minutes entry (two short beeps and a
  // long one), the display mode there and back (two long ones), the horn, "x" (a short one).
  // Half a second between them, so that QEMU's audio timer stops between two tones.
  pc.send_keys({"a", "p", "1", "2", "i", "i", "ret", "x"}, std::chrono::milliseconds(600));
  ASSERT_EQ(wait_for_exit(pc, run, Seconds(60)), 0) << read_file(folder + "/speaker.err");
  ASSERT_TRUE(pc.wait_power_off(Seconds(60)));

  const sb::testing::ToolRun replay = sb::testing::run_scoreboard_sim_script(
      {"--no-port"}, run.program, read_file(folder + "/speaker.rec"));
  const std::vector<Tone> asked = simulated_tones(replay.out);
  const SpeakerSound sound =
      speaker_sound(read_file(folder + "/speaker.wav"), read_file(folder + "/qemu.trace"));
  const std::vector<Tone>& heard = sound.tones;
  ASSERT_GE(asked.size(), 5u) << replay.out;
  ASSERT_EQ(heard.size(), asked.size()) << "tones in the WAV file against tones asked for";
  double worst_pitch = 0;
  double worst_length = 0;
  double asked_s = 0;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const double pitch = std::abs(heard[i].hz - asked[i].hz) / asked[i].hz;
    const double length = std::abs(heard[i].length_s - asked[i].length_s);
    worst_pitch = std::max(worst_pitch, pitch);
    worst_length = std::max(worst_length, length);
    asked_s += asked[i].length_s;
    std::cout << "vm speaker: tone " << i + 1 << ": asked " << asked[i].hz << " Hz for "
              << asked[i].length_s * 1000 << " ms, heard " << heard[i].hz << " Hz for "
              << heard[i].length_s * 1000 << " ms\n";
    EXPECT_LT(pitch, 0.01) << "tone " << i + 1;
    EXPECT_LT(length, tick_s) << "tone " << i + 1;
  }
  std::cout << "vm speaker: " << asked.size() << " tones measured; pitch within "
            << worst_pitch * 100 << " %, length within " << worst_length * 1000
            << " ms; the WAV file sounds " << sound.sounding_s * 1000 << " ms of " << asked_s * 1000
            << " ms asked\n";
  EXPECT_LT(std::abs(sound.sounding_s - asked_s), tick_s * static_cast<double>(asked.size()));
}

}  // namespace
}  // namespace sb::vm
