#pragma once
// Choosing the speaker back end by name. "auto" takes the first back end marked for it that
// opens; any other name opens exactly that back end.

#include <functional>
#include <span>
#include <string_view>

#include "speakers/speaker.h"

namespace sb {

struct SpeakerBackend {
  std::string_view name;
  std::function<OpenedSpeaker()> open;
  bool tried_by_auto;
};

OpenedSpeaker choose_speaker(std::string_view choice, std::span<const SpeakerBackend> backends);

}  // namespace sb
