#include "speakers/speaker_alsa.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace sb {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned sample_rate = 48000;
constexpr unsigned latency_us = 10000;  // the card's whole buffer
constexpr double amplitude = 0.4 * 32767.0;

// Samples are written in chunks of 2.5 ms and kept 2 to 3 chunks ahead of the clock: enough
// that a late wake-up of the writer does not starve the card, little enough that the samples
// written past the tone's end (dropped on a card, kept in a file) stay under 7.5 ms.
constexpr uint64_t chunk_frames = sample_rate / 400;
constexpr uint64_t least_ahead = 2 * chunk_frames;
constexpr uint64_t most_ahead = 3 * chunk_frames;

uint64_t frames_in(Clock::duration span) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
  return ns <= 0 ? 0 : static_cast<uint64_t>(ns) * sample_rate / 1000000000u;
}

Clock::duration time_of(uint64_t frames) {
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::nanoseconds(frames * 1000000000u / sample_rate));
}

// The writer runs just above the tick thread's real-time priority where the system grants it,
// so a beep inside the tick, which holds the tick's processor, still gets its samples written;
// otherwise it stays at the normal policy.
void raise_priority() {
  sched_param parameters{};
  parameters.sched_priority = sched_get_priority_min(SCHED_FIFO) + 11;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters);
}

// ALSA reports its own failures on stderr, which would write over the terminal's screen; the
// open below turns them into its own message instead.
void silent_error_handler(const char*, int, const char*, int, const char*, ...) {}

class AlsaSpeaker final : public Speaker {
 public:
  explicit AlsaSpeaker(snd_pcm_t* pcm) : pcm_(pcm), samples_(chunk_frames) {
    writer_ = std::thread([this] {
      raise_priority();
      run();
    });
  }
  ~AlsaSpeaker() override {
    {
      std::lock_guard lock(mutex_);
      end_tone(Clock::now());
      quit_ = true;
    }
    wake_.notify_all();
    writer_.join();
    snd_pcm_close(pcm_);
  }
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  void tone_on(uint16_t hz) override {
    const Clock::time_point now = Clock::now();
    {
      std::lock_guard lock(mutex_);
      hz_ = hz;
      if (on_) return;  // a new frequency for the tone already sounding
      on_ = true;
      ++tone_;
      started_at_ = now;
    }
    wake_.notify_all();
  }

  void tone_off() override {
    const Clock::time_point now = Clock::now();
    {
      std::lock_guard lock(mutex_);
      end_tone(now);
    }
    wake_.notify_all();
  }

  std::string description() const override { return "the sound card (alsa)"; }

 private:
  void end_tone(Clock::time_point now) {
    if (!on_) return;
    on_ = false;
    stopped_at_ = now;
    stopped_tone_ = tone_;
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || on_; });
      if (!on_) return;
      play_tone(lock);
    }
  }

  // Plays the tone that began at started_at_ until it ends, keeping the samples written ahead of
  // the clock. The last pass writes the frames up to the moment of tone_off; then the frames
  // still queued in the card are dropped, so the sound stops at once.
  void play_tone(std::unique_lock<std::mutex>& lock) {
    const uint64_t tone = tone_;
    const Clock::time_point start = started_at_;
    uint64_t written = 0;
    double phase = 0.0;
    lock.unlock();
    snd_pcm_prepare(pcm_);
    lock.lock();
    for (;;) {
      const bool ending = tone_ != tone || !on_;
      // When a new tone has begun before this one was seen to end, it ended when that began.
      const Clock::time_point until =
          !ending ? Clock::now() : (stopped_tone_ == tone ? stopped_at_ : started_at_);
      const uint64_t target = frames_in(until - start) + (ending ? 0 : most_ahead);
      const double step = 2.0 * std::numbers::pi * hz_ / sample_rate;
      lock.unlock();
      bool failed = false;
      while (written < target && !failed) {
        const auto count = static_cast<snd_pcm_uframes_t>(std::min(chunk_frames, target - written));
        for (snd_pcm_uframes_t i = 0; i < count; ++i) {
          samples_[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
          phase = std::fmod(phase + step, 2.0 * std::numbers::pi);
        }
        const uint64_t done = write_frames(count);
        failed = done == 0;
        written += done;
      }
      if (ending || failed) {
        snd_pcm_drop(pcm_);
        lock.lock();
        if (failed) wake_.wait(lock, [&] { return quit_ || tone_ != tone || !on_; });
        return;
      }
      lock.lock();
      wake_.wait_until(lock, start + time_of(written - least_ahead),
                       [&] { return tone_ != tone || !on_; });
    }
  }

  // Writes count frames from samples_, recovering from an underrun; 0 when the card refuses.
  uint64_t write_frames(snd_pcm_uframes_t count) {
    snd_pcm_uframes_t done = 0;
    while (done < count) {
      const snd_pcm_sframes_t result = snd_pcm_writei(pcm_, samples_.data() + done, count - done);
      if (result >= 0) {
        done += static_cast<snd_pcm_uframes_t>(result);
      } else if (snd_pcm_recover(pcm_, static_cast<int>(result), 1) < 0) {
        return 0;
      }
    }
    return done;
  }

  snd_pcm_t* const pcm_;
  std::vector<int16_t> samples_;  // one chunk, used by the writer thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  bool on_ = false;
  uint16_t hz_ = 0;
  uint64_t tone_ = 0;          // counts the tones begun
  uint64_t stopped_tone_ = 0;  // the tone that stopped_at_ ended
  Clock::time_point started_at_;
  Clock::time_point stopped_at_;
  std::thread writer_;
};

std::string failure(const std::string& device, const char* step, int error) {
  std::string text = "cannot " + std::string(step) + " the sound device \"" + device +
                     "\": " + snd_strerror(error) + ".";
  if (error == -ENOENT || error == -ENODEV) {
    text += " No sound card answers: list the cards with `aplay -l`.";
  } else if (error == -EBUSY) {
    text += " Another program holds the sound card.";
  } else if (error == -EACCES || error == -EPERM) {
    text += " Join the audio group with `sudo usermod -aG audio $USER`, then log in again.";
  }
  return text;
}

// Starts playback as soon as the first chunk is written, not when the buffer is full.
int start_at_first_chunk(snd_pcm_t* pcm) {
  snd_pcm_sw_params_t* params = nullptr;
  snd_pcm_sw_params_alloca(&params);
  if (const int error = snd_pcm_sw_params_current(pcm, params); error < 0) return error;
  if (const int error = snd_pcm_sw_params_set_start_threshold(pcm, params, chunk_frames);
      error < 0) {
    return error;
  }
  return snd_pcm_sw_params(pcm, params);
}

}  // namespace

OpenedSpeaker open_alsa_speaker(const std::string& device) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { snd_lib_error_set_handler(silent_error_handler); });

  snd_pcm_t* pcm = nullptr;
  // Opened without blocking, so a card another program holds fails at once instead of hanging
  // the start; the writes afterwards block as usual.
  if (const int error =
          snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
      error < 0) {
    return OpenedSpeaker::failed(failure(device, "open", error));
  }
  int error = snd_pcm_nonblock(pcm, 0);
  if (error >= 0) {
    error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               sample_rate, 1, latency_us);
  }
  if (error >= 0) error = start_at_first_chunk(pcm);
  if (error < 0) {
    snd_pcm_close(pcm);
    return OpenedSpeaker::failed(failure(device, "set up", error));
  }
  return OpenedSpeaker(std::make_unique<AlsaSpeaker>(pcm));
}

}  // namespace sb
