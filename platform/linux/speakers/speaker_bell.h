#pragma once
// The terminal bell as the speaker: one ring per tone, whatever its frequency and length.

#include <functional>

#include "speakers/speaker.h"

namespace sb {

// ring_bell is called once for each tone_on; without one there is no bell to ring.
OpenedSpeaker open_bell_speaker(std::function<void()> ring_bell);

}  // namespace sb
