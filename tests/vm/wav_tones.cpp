#include "wav_tones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace sb::vm {
namespace {

uint32_t little(const std::string& bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The first channel's samples of a PCM WAV file, and its rate; none if it is not one.
std::vector<int> samples_of(const std::string& bytes, uint32_t& rate) {
  rate = 0;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return {};
  }
  uint32_t channels = 0;
  uint32_t bits = 0;
  std::vector<int> samples;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = little(bytes, at + 4, 4);
    if (id == "fmt " && at + 24 <= bytes.size()) {
      channels = little(bytes, at + 10, 2);
      rate = little(bytes, at + 12, 4);
      bits = little(bytes, at + 22, 2);
    } else if (id == "data" && channels > 0 && (bits == 8 || bits == 16)) {
      const std::size_t data = at + 8;
      const std::size_t end = std::min(data + size, bytes.size());
      const std::size_t frame = channels * bits / 8;
      for (std::size_t p = data; p + frame <= end; p += frame) {
        samples.push_back(bits == 8 ? static_cast<int>(static_cast<unsigned char>(bytes[p])) - 128
                                    : static_cast<int16_t>(little(bytes, p, 2)));
      }
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// The tones' spans on the host's clock: from each audio_timer_start to the next stop.
std::vector<double> sounding_spans(const std::string& trace) {
  std::vector<double> spans;
  std::istringstream in(trace);
  double started = -1;
  for (std::string line; std::getline(in, line);) {
    // "PID@SECONDS.MICROS:audio_timer_start interval 10 ms"
    const std::size_t at = line.find('@');
    const std::size_t colon = line.find(':', at == std::string::npos ? 0 : at);
    if (at == std::string::npos || colon == std::string::npos) continue;
    const double time = std::strtod(line.c_str() + at + 1, nullptr);
    const std::string event = line.substr(colon + 1, line.find(' ', colon) - colon - 1);
    if (event == "audio_timer_start") started = time;
    if (event == "audio_timer_stop" && started >= 0) {
      spans.push_back(time - started);
      started = -1;
    }
  }
  return spans;
}

// The pitch of a square wave from its edges: half a period between two. Where QEMU's audio
// timer joined two tones the wave may jump; the half periods more than a fifth away from the
// median are such joints and left out.
double pitch_of(const std::vector<int>& samples, std::size_t first, std::size_t end,
                uint32_t rate) {
  int low = 0;
  int high = 0;
  for (std::size_t n = first; n < end; ++n) {
    low = std::min(low, samples[n]);
    high = std::max(high, samples[n]);
  }
  const int middle = (low + high) / 2;
  std::vector<double> halves;
  std::size_t last_edge = 0;
  for (std::size_t n = first + 1; n < end; ++n) {
    if ((samples[n - 1] < middle) == (samples[n] < middle)) continue;
    if (last_edge != 0) halves.push_back(static_cast<double>(n - last_edge));
    last_edge = n;
  }
  if (halves.size() < 3) return 0;
  std::vector<double> sorted = halves;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                   sorted.end());
  const double median = sorted[sorted.size() / 2];
  double sum = 0;
  std::size_t count = 0;
  for (double half : halves) {
    if (std::abs(half - median) > median / 5) continue;
    sum += half;
    ++count;
  }
  return count == 0 ? 0 : rate / (2 * sum / static_cast<double>(count));
}

}  // namespace

SpeakerSound speaker_sound(const std::string& wav, const std::string& trace) {
  SpeakerSound sound;
  uint32_t rate = 0;
  const std::vector<int> samples = samples_of(wav, rate);
  if (rate == 0) return sound;
  sound.sounding_s = static_cast<double>(samples.size()) / rate;
  const std::vector<double> spans = sounding_spans(trace);
  double total = 0;
  for (double span : spans) total += span;
  // Each tone's share of the samples in proportion to its span; the pitch from its middle,
  // away from the audio timer's 10 ms steps at either end.
  double before = 0;
  for (double span : spans) {
    const double scale = static_cast<double>(samples.size()) / total;
    const auto first = static_cast<std::size_t>((before + 0.015) * scale);
    const auto end = static_cast<std::size_t>((before + span - 0.015) * scale);
    const double hz =
        end > first ? pitch_of(samples, first, std::min(end, samples.size()), rate) : 0;
    sound.tones.push_back({span, hz});
    before += span;
  }
  return sound;
}

std::vector<Tone> simulated_tones(const std::string& trace) {
  std::vector<Tone> tones;
  std::istringstream in(trace);
  bool sounding = false;
  double hz = 0;
  double length = 0;
  for (std::string line; std::getline(in, line);) {
    if (line == "spk off") {
      if (sounding) tones.push_back({length, hz});
      sounding = false;
    } else if (line.starts_with("spk ")) {
      sounding = true;
      hz = std::stod(line.substr(4));
      length = 0;
    } else if (sounding && line.starts_with("wait ")) {
      length += std::stod(line.substr(5)) / 1000;
    }
  }
  return tones;
}

}  // namespace sb::vm
