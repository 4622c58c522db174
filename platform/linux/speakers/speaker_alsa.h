#pragma once
// The sound card through ALSA: a sine at the tone's frequency while the tone is on. A thread
// of the speaker's own writes the samples a few milliseconds at a time, paced by the monotonic
// clock from the moment of tone_on, so the sound lasts as long as the tone, within a few
// milliseconds, on a real card and on a device that takes samples as fast as they come (a
// file).

#include <string>

#include "speakers/speaker.h"

namespace sb {

OpenedSpeaker open_alsa_speaker(const std::string& device = "default");

}  // namespace sb
