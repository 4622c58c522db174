/*
 * Parses the port writes of one tick against a TickShape and describes the first fault as text.
 * check_tick_writes builds a TickReader for one pass; it first tests each byte on its own, then
 * consumes the writes in protocol order through a shared position. The first fault is kept in
 * fault_, and from then on the remaining steps do nothing, so they need no error handling between
 * them. An empty string means the tick matched.
 */
#include "port_sequence.h"

#include <cstdio>

namespace sb::fuzz {
namespace {

constexpr uint8_t latch_bit = 0x02;
constexpr uint8_t clock_bit = 0x04;
constexpr uint8_t aux_bit = 0x08;
constexpr uint8_t load_bit = 0x10;
constexpr uint8_t unused_bits = 0xE0;
constexpr int scan_pulses = 8;

std::string hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// Walks the writes of one tick; the first fault found stops the walk.
class TickReader {
 public:
  TickReader(const std::vector<uint8_t>& writes, const TickShape& shape)
      : writes_(writes), shape_(shape) {}

  // Good for one call per reader, since the position and the fault are not reset. With 12 slots
  // and no options a tick is 1 + 12 * 16 + 1 = 194 writes; a keypad scan adds 2 + 8 * 2 = 18.
  std::string read() {
    // This pass covers the whole tick before its order is looked at, so a bad byte late in the
    // tick is reported ahead of a misplaced one earlier.
    for (uint8_t byte : writes_) {
      if (std::string fault = check_port_byte(byte); !fault.empty()) return fault;
      if (shape_.aux_always_high && (byte & aux_bit) == 0) {
        return "auxiliary line low in " + hex(byte);
      }
    }
    latch_step(false, "the latch step that opens the frame");
    if (shape_.scan_before_slots) keypad_scan(false);
    for (int slot = 1; slot <= shape_.slots && fault_.empty(); ++slot) slot_bits(slot);
    latch_step(true, "the latch step that shows the frame");
    if (shape_.relatch_low) latch_step(false, "the second latch step after the frame");
    if (shape_.scan_after_frame) keypad_scan(true);
    // Leftover writes count as a fault only if all steps passed; after an earlier fault the
    // position says nothing about the tick's end.
    if (fault_.empty() && next_ != writes_.size()) {
      fault_ = std::to_string(writes_.size() - next_) + " writes after the end of the tick, " +
               "first " + hex(writes_[next_]) + " at write " + std::to_string(next_ + 1);
    }
    return fault_;
  }

 private:
  bool take(uint8_t& byte, const char* what) {
    if (!fault_.empty()) return false;
    if (next_ >= writes_.size()) {
      take_past_end(what);
      return false;
    }
    byte = writes_[next_++];
    return true;
  }

  // The caller has already moved next_ past the byte, so next_ is that byte's position counted
  // from 1.
  void fail(const std::string& what, uint8_t byte) {
    if (!fault_.empty()) return;
    fault_ = what + ": " + hex(byte) + " at write " + std::to_string(next_);
  }

  void latch_step(bool high, const char* what) {
    uint8_t byte = 0;
    if (!take(byte, what)) return;
    // Clock and load must be low while the latch changes; the data and auxiliary bits may have
    // either value here.
    if (((byte & latch_bit) != 0) != high || (byte & (clock_bit | load_bit)) != 0) fail(what, byte);
  }

  // Where a clock pulse belongs, put into words only when it is at fault.
  struct Pulse {
    const char* part;  // "slot" or "keypad clock pulse"
    int number;
    int bit;  // -1 for the keypad's pulses
  };

  static std::string describe(const Pulse& pulse) {
    std::string text = pulse.part + std::string(" ") + std::to_string(pulse.number);
    if (pulse.bit >= 0) text += " bit " + std::to_string(pulse.bit);
    return text;
  }

  // One rise and fall of the shift clock; the fall keeps every other line as the rise had it.
  void clock_pulse(bool latch_high, const Pulse& pulse) {
    if (!fault_.empty()) return;
    // Both halves of the pulse must be there before either is read, so a tick that ends between
    // them is reported as missing the whole pulse.
    if (next_ + 2 > writes_.size()) {
      take_past_end(describe(pulse));
      return;
    }
    const uint8_t rise = writes_[next_++];
    if ((rise & clock_bit) == 0 || ((rise & latch_bit) != 0) != latch_high) {
      fail(describe(pulse) + " does not raise the shift clock with the latch as it stands", rise);
      return;
    }
    const uint8_t fall = writes_[next_++];
    // Comparing the whole byte also proves that data, latch and auxiliary lines held still: after
    // a rise of 0x0D only 0x09 passes.
    if (fall != (rise & ~clock_bit)) {
      fail(describe(pulse) + " does not lower only the shift clock", fall);
    }
  }

  void take_past_end(const std::string& what) {
    fault_ = "the tick ended after " + std::to_string(writes_.size()) + " writes, missing " + what;
  }

  void slot_bits(int slot) {
    // Bit 7 is shifted first, and the latch has to stay low until the frame is complete.
    for (int bit = 7; bit >= 0 && fault_.empty(); --bit) clock_pulse(false, {"slot", slot, bit});
  }

  void keypad_scan(bool latch_high) {
    uint8_t rise = 0;
    uint8_t fall = 0;
    if (!take(rise, "the keypad load pulse")) return;
    // The latch level depends on where the scan sits: low before the slots, high after the frame
    // has been shown.
    if ((rise & load_bit) == 0 || ((rise & latch_bit) != 0) != latch_high) {
      fail("the keypad scan does not start with the load line", rise);
      return;
    }
    if (!take(fall, "the end of the keypad load pulse")) return;
    if (fall != (rise & ~load_bit)) {
      fail("the keypad load pulse does not lower only the load line", fall);
      return;
    }
    for (int pulse = 1; pulse <= scan_pulses && fault_.empty(); ++pulse) {
      clock_pulse(latch_high, {"keypad clock pulse", pulse, -1});
    }
  }

  const std::vector<uint8_t>& writes_;
  const TickShape& shape_;
  std::size_t next_ = 0;
  std::string fault_;
};

}  // namespace

std::string check_port_byte(uint8_t byte) {
  if ((byte & unused_bits) != 0) return "bits 5 to 7 set in " + hex(byte);
  if ((byte & clock_bit) != 0 && (byte & load_bit) != 0) {
    return "shift clock and load line high together in " + hex(byte);
  }
  return {};
}

std::string check_tick_writes(const std::vector<uint8_t>& writes, const TickShape& shape) {
  return TickReader(writes, shape).read();
}

}  // namespace sb::fuzz
