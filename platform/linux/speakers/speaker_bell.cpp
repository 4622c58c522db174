#include "speakers/speaker_bell.h"

#include <utility>

namespace sb {
namespace {

class BellSpeaker final : public Speaker {
 public:
  explicit BellSpeaker(std::function<void()> ring_bell) : ring_bell_(std::move(ring_bell)) {}
  void tone_on(uint16_t) override { ring_bell_(); }
  void tone_off() override {}

 private:
  std::function<void()> ring_bell_;
};

}  // namespace

OpenedSpeaker open_bell_speaker(std::function<void()> ring_bell) {
  if (!ring_bell) return OpenedSpeaker::failed("no terminal bell to ring.");
  return OpenedSpeaker(std::make_unique<BellSpeaker>(std::move(ring_bell)));
}

}  // namespace sb
