#include "speakers/speaker_pcspkr.h"

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sb {
namespace {

class PcspkrSpeaker final : public Speaker {
 public:
  explicit PcspkrSpeaker(int fd) : fd_(fd) {}
  ~PcspkrSpeaker() override {
    if (sounding_) send_tone(0);
    ::close(fd_);
  }
  PcspkrSpeaker(const PcspkrSpeaker&) = delete;
  PcspkrSpeaker& operator=(const PcspkrSpeaker&) = delete;

  void tone_on(uint16_t hz) override {
    send_tone(hz);
    sounding_ = hz != 0;
  }
  void tone_off() override {
    send_tone(0);
    sounding_ = false;
  }
  std::string description() const override { return "the PC speaker (pcspkr)"; }

 private:
  // The kernel takes a whole event or nothing; a write the device refuses leaves the speaker as
  // it was, which is all a beep can do about it.
  void send_tone(uint16_t hz) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = hz;
    while (::write(fd_, &event, sizeof event) < 0 && errno == EINTR) {
    }
  }

  int fd_;
  bool sounding_ = false;
};

std::string open_failure(const std::string& path, int error) {
  const std::string what = "cannot open the PC speaker " + path + ": ";
  switch (error) {
    case ENOENT: return what + "no such device. Load the driver with `sudo modprobe pcspkr`.";
    case EACCES:
    case EPERM:
      return what +
             "permission denied. Join the input group with `sudo usermod -aG input "
             "$USER`, then log out and in again.";
    default: return what + std::strerror(error) + ".";
  }
}

}  // namespace

OpenedSpeaker open_pcspkr_speaker(const std::string& device_path) {
  const int fd = ::open(device_path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return OpenedSpeaker::failed(open_failure(device_path, errno));
  return OpenedSpeaker(std::make_unique<PcspkrSpeaker>(fd));
}

}  // namespace sb
