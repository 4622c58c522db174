#pragma once
// The PC speaker through the kernel's pcspkr input device: one EV_SND/SND_TONE event starts a
// tone at a frequency, one with frequency 0 ends it. The device is opened once, at start.

#include <string>
#include <string_view>

#include "speakers/speaker.h"

namespace sb {

inline constexpr std::string_view pcspkr_device_path =
    "/dev/input/by-path/platform-pcspkr-event-spkr";

OpenedSpeaker open_pcspkr_speaker(const std::string& device_path = std::string(pcspkr_device_path));

}  // namespace sb
