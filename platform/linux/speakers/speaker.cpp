#include "speakers/speaker.h"

#include <array>
#include <utility>

#include "speakers/speaker_alsa.h"
#include "speakers/speaker_bell.h"
#include "speakers/speaker_choice.h"
#include "speakers/speaker_names.h"
#include "speakers/speaker_none.h"
#include "speakers/speaker_pcspkr.h"

namespace sb {

OpenedSpeaker choose_speaker(std::string_view choice, std::span<const SpeakerBackend> backends) {
  if (choice == "auto") {
    std::string failures;
    for (const SpeakerBackend& backend : backends) {
      if (!backend.tried_by_auto) continue;
      OpenedSpeaker opened = backend.open();
      if (opened.ok()) return opened;
      failures += "\n  " + std::string(backend.name) + ": " + opened.failure();
    }
    return OpenedSpeaker::failed("no speaker works:" + failures);
  }
  for (const SpeakerBackend& backend : backends) {
    if (backend.name == choice) return backend.open();
  }
  return OpenedSpeaker::failed(unknown_speaker(choice));
}

OpenedSpeaker open_speaker(std::string_view choice, std::function<void()> ring_bell) {
  const std::array<SpeakerBackend, 4> backends{{
      {"pcspkr", [] { return open_pcspkr_speaker(); }, true},
      {"alsa", [] { return open_alsa_speaker(); }, true},
      {"bell", [&ring_bell] { return open_bell_speaker(std::move(ring_bell)); }, true},
      {"none", [] { return open_silent_speaker(); }, false},
  }};
  return choose_speaker(choice, backends);
}

}  // namespace sb
