#pragma once
// The sound card through ALSA: a 440 Hz sine while the tone is on. A thread of the speaker's
// own writes the samples one short period at a time, paced by the monotonic clock from the
// moment of tone_on, so the sound lasts as long as the tone, within one period, on a real card
// and on a device that takes samples as fast as they come (a file).

#include <string>

#include "speaker.h"

namespace sb {

SpeakerOpenResult open_alsa_speaker(const std::string& device = "default");

}  // namespace sb
