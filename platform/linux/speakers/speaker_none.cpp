#include "speakers/speaker_none.h"

namespace sb {
namespace {

class SilentSpeaker final : public Speaker {
 public:
  void tone_on(uint16_t) override {}
  void tone_off() override {}
  std::string description() const override { return "none (--speaker none): no beep is heard"; }
};

}  // namespace

OpenedSpeaker open_silent_speaker() { return OpenedSpeaker(std::make_unique<SilentSpeaker>()); }

}  // namespace sb
