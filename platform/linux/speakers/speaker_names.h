#pragma once
// The speaker choices of --speaker, and the one message for a name that is none of them.

#include <array>
#include <string>
#include <string_view>

namespace sb {

// "auto" takes the first of pcspkr, alsa and bell that opens.
inline constexpr std::array<std::string_view, 5> speaker_choices = {"auto", "pcspkr", "alsa",
                                                                    "bell", "none"};

inline std::string unknown_speaker(std::string_view choice) {
  std::string message = "unknown speaker \"";
  message.append(choice).append("\": choose ");
  for (size_t index = 0; index < speaker_choices.size(); ++index) {
    message.append(index == 0 ? "" : index + 1 == speaker_choices.size() ? " or " : ", ");
    message.append(speaker_choices[index]);
  }
  return message.append(".");
}

}  // namespace sb
