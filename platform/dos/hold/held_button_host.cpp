// The held-button build of countdown-console: DOSBox has no parallel port, so this build's
// status port presents push button 2 (start and stop) held down for the first ten seconds after
// the program first reads it, and the real port after that. With the button held, every tick
// starts or stops the clock and beeps for 100 ms inside the tick. At the end it prints how many
// ticks saw the button.
#include "dos_calls.h"
#include "dos_host.h"
#include "dos_platform.h"
#include "pc_timer.h"
#include "runtime/program_frame.h"
#include "text_builder.h"

namespace sb::dos {
namespace {

// (status XOR 0x7F) >> 4 gives the input value 2: the paper-end line (status bit 5) held low.
constexpr uint8_t button_2_held = 0x5F;
constexpr uint32_t hold_ticks = 182;  // ten seconds of timer ticks

class HeldButtonPlatform final : public DosPlatform {
 public:
  uint8_t read_status_port() override {
    const uint32_t now = bios_tick_count();
    if (!started_) {
      started_ = true;
      release_at_ = now + hold_ticks;
    }
    if (now >= release_at_) return DosPlatform::read_status_port();
    ++held_reads_;
    return button_2_held;
  }

  void end_program(int exit_code) override {
    DosPlatform::end_program(exit_code);
    static char buffer[64];
    TextBuilder out(buffer, sizeof buffer);
    out.text("ticks_with_the_button_held: ").decimal(held_reads_).text(" ticks\r\n");
    write_file(standard_output, out.data(), static_cast<uint16_t>(out.size()));
  }

 private:
  bool started_ = false;
  uint32_t release_at_ = 0;
  uint32_t held_reads_ = 0;
};

constinit HeldButtonPlatform platform;

}  // namespace

int run_dos_program(ProgramBinder bind) {
  Program& program = bind(platform);
  platform.begin(program.console() != nullptr);
  return run_program(platform, program);
}

}  // namespace sb::dos
