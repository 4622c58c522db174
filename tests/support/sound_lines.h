#pragma once
// The speaker lines of the two beeps, as the fake platform's log and the simulator's trace write
// them, and a way to put several runs of lines together.

#include <initializer_list>
#include <string>
#include <vector>

namespace sb::testing {

using Lines = std::vector<std::string>;

inline const Lines short_beep{"spk 440", "wait 100", "spk off"};
inline const Lines long_beep{"spk 440", "wait 200", "spk off"};

inline Lines joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace sb::testing
