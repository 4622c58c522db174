#pragma once
// The Linux host's speaker: a steady tone while on, silence after tone_off.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sb {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void tone_on(uint16_t hz) = 0;
  virtual void tone_off() = 0;
};

struct SpeakerOpenResult {
  std::unique_ptr<Speaker> speaker;
  std::string error;
};

// "auto" (first that works of pcspkr, alsa, bell), "pcspkr", "alsa", "bell", "none".
SpeakerOpenResult open_speaker(std::string_view choice, std::function<void()> ring_bell);

}  // namespace sb
