#pragma once
// No speaker: tones are asked for and nothing sounds. The beep still takes its time.

#include "speakers/speaker.h"

namespace sb {

OpenedSpeaker open_silent_speaker();

}  // namespace sb
