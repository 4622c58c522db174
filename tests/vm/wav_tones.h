#pragma once
// The PC speaker's tones as QEMU gives them: the WAV file holds only the samples of the times
// the speaker sounds, one tone straight after the other (the audio device is switched off in
// between), and the trace's time-stamped audio_timer_start and audio_timer_stop lines say when
// each tone began and ended. Each tone's pitch is measured from its share of the samples, its
// length from the trace.

#include <string>
#include <vector>

namespace sb::vm {

struct Tone {
  double length_s;
  double hz;
};

struct SpeakerSound {
  std::vector<Tone> tones;
  double sounding_s = 0;  // the samples in the WAV file, in seconds
};

// Empty tones if the file is not a PCM WAV file or the trace has no tone.
SpeakerSound speaker_sound(const std::string& wav, const std::string& trace);

// The tones a scoreboard-sim trace asks for: from each "spk HZ" to the next "spk off", as long
// as the "wait N" lines between them.
std::vector<Tone> simulated_tones(const std::string& trace);

}  // namespace sb::vm
