#pragma once
// The Linux host's speaker: a steady tone while on, silence after tone_off.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/outcome.h"

namespace sb {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void tone_on(uint16_t hz) = 0;
  virtual void tone_off() = 0;
  // What the operator hears the beeps on, for the note at the start: "the PC speaker (pcspkr)".
  virtual std::string description() const = 0;
};

using OpenedSpeaker = Outcome<std::unique_ptr<Speaker>>;

// One of speaker_choices (speaker_names.h): "auto" (first that works of pcspkr, alsa, bell),
// "pcspkr", "alsa", "bell", "none".
OpenedSpeaker open_speaker(std::string_view choice, std::function<void()> ring_bell);

}  // namespace sb
