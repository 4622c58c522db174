// The ALSA back end, its samples captured to a WAV file: the test points the "default" device
// at a file device of its own (ALSA_CONFIG_PATH, a file plugin over the null device) and
// measures what was written: the frequency by zero crossings and the length of the tone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "speakers/speaker_alsa.h"

namespace sb {
namespace {

using Clock = std::chrono::steady_clock;
using ::testing::HasSubstr;

struct Wav {
  unsigned rate = 0;
  unsigned channels = 0;
  unsigned bits = 0;
  std::vector<int16_t> samples;
};

uint32_t little_endian(const std::vector<char>& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) {
    value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

Wav read_wav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  Wav wav;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    ADD_FAILURE() << path << " is no WAV file (" << bytes.size() << " bytes)";
    return wav;
  }
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.data() + at, 4);
    const size_t size = little_endian(bytes, at + 4, 4);
    const size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      wav.channels = little_endian(bytes, body + 2, 2);
      wav.rate = little_endian(bytes, body + 4, 4);
      wav.bits = little_endian(bytes, body + 14, 2);
    } else if (id == "data") {
      // The declared size may still be a placeholder; the samples run to the end of the file.
      const size_t end = std::min(bytes.size(), body + size);
      for (size_t i = body; i + 1 < end; i += 2) {
        wav.samples.push_back(static_cast<int16_t>(little_endian(bytes, i, 2)));
      }
      break;
    }
    at = body + size + (size & 1);
  }
  return wav;
}

struct ToneMeasure {
  double sounding_ms = 0;  // the loud stretches added up
  double frequency_hz = 0;
};

// A stretch is loud from its first to its last sample above the threshold; quiet gaps of 5 ms
// or more end it.
ToneMeasure measure(const Wav& wav) {
  constexpr int threshold = 1000;
  const size_t gap = wav.rate / 200;
  ToneMeasure result;
  size_t loud = 0;
  bool in_stretch = false;
  size_t first = 0;
  size_t last = 0;
  for (size_t i = 0; i < wav.samples.size(); ++i) {
    if (std::abs(wav.samples[i]) < threshold) continue;
    if (in_stretch && i - last > gap) {
      loud += last - first + 1;
      first = i;
    } else if (!in_stretch) {
      first = i;
      in_stretch = true;
    }
    last = i;
  }
  if (in_stretch) loud += last - first + 1;
  result.sounding_ms = 1000.0 * static_cast<double>(loud) / wav.rate;

  size_t crossings = 0;
  size_t first_crossing = 0;
  size_t last_crossing = 0;
  for (size_t i = 1; i < wav.samples.size(); ++i) {
    if (wav.samples[i - 1] < 0 && wav.samples[i] >= 0) {
      if (crossings++ == 0) first_crossing = i;
      last_crossing = i;
    }
  }
  if (crossings > 1) {
    result.frequency_hz = static_cast<double>(crossings - 1) * wav.rate /
                          static_cast<double>(last_crossing - first_crossing);
  }
  return result;
}

// A temporary folder with an ALSA configuration whose default device writes a WAV file there.
class CaptureConfig {
 public:
  CaptureConfig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "alsa-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    folder_ = pattern;
    std::ofstream(folder_ / "asound.conf")
        << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" << wav_path().string()
        << "\"\n  format \"wav\"\n}\n"
        << "pcm.null {\n  type null\n}\n";
    // A new path makes ALSA read its configuration again.
    ::setenv("ALSA_CONFIG_PATH", (folder_ / "asound.conf").c_str(), 1);
  }
  ~CaptureConfig() { std::filesystem::remove_all(folder_); }
  std::filesystem::path wav_path() const { return folder_ / "beep.wav"; }

 private:
  std::filesystem::path folder_;
};

struct AlsaBeepCase {
  const char* name;
  std::vector<int> beeps_ms;  // each beep is followed by 50 ms of silence
};

void PrintTo(const AlsaBeepCase& row, std::ostream* out) { *out << row.name; }

std::string case_name(const ::testing::TestParamInfo<AlsaBeepCase>& param_info) {
  return param_info.param.name;
}

class AlsaBeeps : public ::testing::TestWithParam<AlsaBeepCase> {};

TEST_P(AlsaBeeps, SoundAt440HzForAsLongAsTheToneIsOn) {
  CaptureConfig capture;
  double tone_on_ms = 0;
  {
    OpenedSpeaker opened = open_alsa_speaker("default");
    ASSERT_TRUE(opened.ok()) << opened.failure();
    for (const int ms : GetParam().beeps_ms) {
      const Clock::time_point on = Clock::now();
      opened.value()->tone_on(440);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      opened.value()->tone_off();
      tone_on_ms += std::chrono::duration<double, std::milli>(Clock::now() - on).count();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  const Wav wav = read_wav(capture.wav_path());
  ASSERT_EQ(wav.channels, 1u);
  ASSERT_EQ(wav.bits, 16u);
  ASSERT_GT(wav.rate, 0u);
  const ToneMeasure tone = measure(wav);
  EXPECT_NEAR(tone.frequency_hz, 440.0, 440.0 * 0.02);
  EXPECT_NEAR(tone.sounding_ms, tone_on_ms, 10.0 * static_cast<double>(GetParam().beeps_ms.size()))
      << "the tone was on for " << tone_on_ms << " ms";
  RecordProperty("frequency_hz", std::to_string(tone.frequency_hz));
  RecordProperty("sounding_ms", std::to_string(tone.sounding_ms));
  RecordProperty("tone_on_ms", std::to_string(tone_on_ms));
}

INSTANTIATE_TEST_SUITE_P(Lengths, AlsaBeeps,
                         ::testing::Values(AlsaBeepCase{"short_beep", {100}},
                                           AlsaBeepCase{"long_beep", {200}},
                                           AlsaBeepCase{"short_then_long", {100, 200}}),
                         case_name);

TEST(AlsaSpeaker, AnUnknownDeviceIsRefusedByName) {
  CaptureConfig capture;
  const OpenedSpeaker opened = open_alsa_speaker("no_such_device");
  EXPECT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr("\"no_such_device\""));
}

}  // namespace
}  // namespace sb
