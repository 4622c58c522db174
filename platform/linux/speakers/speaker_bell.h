#pragma once
// The terminal bell as the speaker. A bell has no length, so the length of a tone becomes the
// number of rings: a short beep (100 ms) rings once, a long one (200 ms) twice, so that a refused
// start (long, short) sounds apart from a start (short). The rings are counted when the tone
// ends, once its length is known; the terminal spaces them so that each is heard.

#include <chrono>
#include <functional>

#include "speakers/speaker.h"

namespace sb {

using BellClock = std::function<std::chrono::steady_clock::time_point()>;

// The shortest tone that rings twice: between the short beep's 100 ms and the long one's 200.
inline constexpr std::chrono::milliseconds long_tone{150};

// ring_bell is called once for each ring; without one there is no bell to ring. now is the clock
// that measures a tone (the steady clock unless a test gives its own).
OpenedSpeaker open_bell_speaker(std::function<void()> ring_bell, BellClock now = {});

}  // namespace sb
