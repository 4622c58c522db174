#include "speaker_none.h"

namespace sb {
namespace {

class SilentSpeaker final : public Speaker {
 public:
  void tone_on(uint16_t) override {}
  void tone_off() override {}
};

}  // namespace

SpeakerOpenResult open_silent_speaker() { return {std::make_unique<SilentSpeaker>(), {}}; }

}  // namespace sb
