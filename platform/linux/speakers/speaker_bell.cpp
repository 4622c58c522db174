#include "speakers/speaker_bell.h"

#include <utility>

namespace sb {
namespace {

class BellSpeaker final : public Speaker {
 public:
  BellSpeaker(std::function<void()> ring_bell, BellClock now)
      : ring_bell_(std::move(ring_bell)), now_(std::move(now)) {}

  void tone_on(uint16_t) override {
    if (sounding_) return;  // a new frequency for the tone already sounding
    sounding_ = true;
    started_ = now_();
  }

  void tone_off() override {
    if (!sounding_) return;
    sounding_ = false;
    ring_bell_();
    if (now_() - started_ >= long_tone) ring_bell_();
  }

  std::string description() const override {
    return "the terminal bell (a short beep rings once, a long one twice)";
  }

 private:
  std::function<void()> ring_bell_;
  BellClock now_;
  bool sounding_ = false;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace

OpenedSpeaker open_bell_speaker(std::function<void()> ring_bell, BellClock now) {
  if (!ring_bell) return OpenedSpeaker::failed("no terminal bell to ring.");
  if (!now) now = [] { return std::chrono::steady_clock::now(); };
  return OpenedSpeaker(std::make_unique<BellSpeaker>(std::move(ring_bell), std::move(now)));
}

}  // namespace sb
