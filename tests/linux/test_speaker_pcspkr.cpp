// The PC speaker back end writing to a stand-in for the pcspkr input device: a regular file the
// test reads back as input_event records.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "speakers/speaker_pcspkr.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

// Stands a temporary file in for the speaker's input device and reads back the events written to
// it. A test creates the file, opens the speaker on its path, runs a sequence of calls and
// destroys the speaker before it reads the tones. That order matters, because a speaker closed
// while sounding still has its final silence to write. The file is removed when its owner goes out
// of scope, so it has to outlive the speaker.
class EventFile {
 public:
  EventFile() {
    // mkstemp replaces the X's in place, so it needs a writable string, and the path is taken from
    // it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "pcspkr-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    // Just the name is needed from here on; the file stays behind, empty, for the speaker to open.
    if (fd >= 0) ::close(fd);
    path_ = pattern;
  }
  ~EventFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

  // The tone values of the events written, after checking each is a tone event.
  std::vector<int> tones() const {
    std::ifstream in(path_, std::ios::binary);
    std::vector<int> values;
    input_event event{};
    // Reads whole records. A short read ends the loop, and gcount then tells how many bytes were
    // left over: 0 after a clean end, more if a record was cut off.
    while (in.read(reinterpret_cast<char*>(&event), sizeof event)) {
      // Holds for each record, so a synchronisation event between the tones would fail here too.
      // EXPECT lets the reading go on, and the value is still collected.
      EXPECT_EQ(event.type, EV_SND);
      EXPECT_EQ(event.code, SND_TONE);
      values.push_back(event.value);
    }
    EXPECT_EQ(in.gcount(), 0) << "a partial event was written";
    return values;
  }

 private:
  std::string path_;
};

struct ToneCase {
  const char* name;
  std::function<void(Speaker&)> calls;
  std::vector<int> tones;  // after the speaker is gone
};

void PrintTo(const ToneCase& row, std::ostream* out) { *out << row.name; }

std::string case_name(const ::testing::TestParamInfo<ToneCase>& param_info) {
  return param_info.param.name;
}

class PcspkrTones : public ::testing::TestWithParam<ToneCase> {};

TEST_P(PcspkrTones, WritesOneToneEventPerChangeAndEndsSilent) {
  EventFile device;
  {
    // The inner block ends the speaker's life before the file is read below.
    OpenedSpeaker opened = open_pcspkr_speaker(device.path());
    ASSERT_TRUE(opened.ok()) << opened.failure();
    GetParam().calls(*opened.value());
  }
  EXPECT_EQ(device.tones(), GetParam().tones);
}

// The numbers are frequencies in Hz, with 0 for silence. A beep already ended by tone_off gets no
// second 0 on closing, one still sounding gets its 0 then, and a speaker never turned on writes
// nothing.
INSTANTIATE_TEST_SUITE_P(Sequences, PcspkrTones,
                         ::testing::Values(ToneCase{"beep",
                                                    [](Speaker& s) {
                                                      s.tone_on(440);
                                                      s.tone_off();
                                                    },
                                                    {440, 0}},
                                           ToneCase{"two_beeps",
                                                    [](Speaker& s) {
                                                      s.tone_on(440);
                                                      s.tone_off();
                                                      s.tone_on(440);
                                                      s.tone_off();
                                                    },
                                                    {440, 0, 440, 0}},
                                           ToneCase{"new_frequency_while_on",
                                                    [](Speaker& s) {
                                                      s.tone_on(440);
                                                      // A change of pitch is one event, with no 0 between
                                                      // the two frequencies.
                                                      s.tone_on(880);
                                                      s.tone_off();
                                                    },
                                                    {440, 880, 0}},
                                           ToneCase{"closed_while_sounding",
                                                    [](Speaker& s) { s.tone_on(440); },
                                                    {440, 0}},
                                           ToneCase{"never_on", [](Speaker&) {}, {}}),
                         case_name);

// The path lies in a folder that does not exist, so the opening fails whether or not the machine
// has a PC speaker.
TEST(PcspkrSpeaker, AMissingDeviceNamesThePathAndTheDriver) {
  const std::string path = "/nonexistent/platform-pcspkr-event-spkr";
  const OpenedSpeaker opened = open_pcspkr_speaker(path);
  EXPECT_FALSE(opened.ok());
  EXPECT_THAT(opened.failure(), HasSubstr(path));
  EXPECT_THAT(opened.failure(), HasSubstr("modprobe pcspkr"));
}

}  // namespace
}  // namespace sb
