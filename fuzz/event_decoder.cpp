#include "event_decoder.h"

#include <array>

#include "runtime/key_table.h"
#include "tick_period.h"

namespace sb::fuzz {
namespace {

constexpr uint32_t hundredths_per_day = 24u * 60 * 60 * 100;

// The keys the console editions bind, and a few they do not, so that short inputs reach the
// commands and the dialogs often.
constexpr std::array<uint8_t, 20> operator_keys = {' ', 13,  'p', 'm', 't', 'f', 'h',
                                                   'k', 'i', '0', '1', '2', '3', '5',
                                                   '9', 'P', 'x', 'a', 0,   255};
// Scan codes: every named key without a character (F1 to F8, the arrows), and two without a
// binding, F9 and the up arrow.
constexpr std::array<uint8_t, 12> scan_codes = [] {
  std::array<uint8_t, 12> codes{};
  std::size_t count = 0;
  for (const NamedKey& key : named_keys) {
    if (key.extended()) codes[count++] = key.scan_code;
  }
  codes[count++] = 0x43;
  codes[count++] = 0x48;
  return codes;
}();

enum Event : uint8_t {
  any_key,
  operator_key,
  extended_key,
  timer_ticks,
  tick_after_step,
  long_gap,
  clock_forward,
  clock_back,
  status_byte,
  keypad_byte,
  buttons_value,
  event_kinds,
};

}  // namespace

// Past the end this gives 0, so an event cut short still completes, with zero operands.
uint8_t EventDecoder::next_byte() { return offset_ < size_ ? data_[offset_++] : 0; }

void EventDecoder::ticks_at_timer_pace(CheckedRun& run, uint32_t count) {
  for (uint32_t tick = 0; tick < count && !run.failed(); ++tick) {
    // The index continues from the last run of ticks, which keeps the rounding pattern intact: the
    // first steps are 5, 5 and 6 hundredths.
    run.tick_after(hundredths_before_tick(timer_ticks_++));
  }
  ticks_fired_ += count;
}

bool EventDecoder::apply_next(CheckedRun& run) {
  // The budget is tested between events, so a run of 64 ticks begun at 1499 still finishes, at
  // 1563.
  if (offset_ >= size_ || ticks_fired_ >= tick_budget_per_input) return false;
  switch (next_byte() % event_kinds) {
    case any_key: run.press(next_byte()); break;
    case operator_key: run.press(operator_keys[next_byte() % operator_keys.size()]); break;
    case extended_key: run.press({0, scan_codes[next_byte() % scan_codes.size()]}); break;
    // Bytes 14 and 70 arrive here: 14 % 11 is 3, and 1 + 70 % 64 gives 7 ticks.
    case timer_ticks: ticks_at_timer_pace(run, 1u + next_byte() % 64u); break;
    case tick_after_step:
      run.tick_after(next_byte());
      ++ticks_fired_;
      break;
    case long_gap: {
      const uint32_t seconds = 1u + next_byte() % 60u;
      run.tick_after(seconds * 100u + next_byte() % 100u);
      ++ticks_fired_;
      break;
    }
    case clock_forward: {
      const uint32_t hundredths = static_cast<uint32_t>(next_byte()) << 8 | next_byte();
      run.tick_after(hundredths * 10u % hundredths_per_day);
      ++ticks_fired_;
      break;
    }
    case clock_back: {
      const uint32_t hundredths = (static_cast<uint32_t>(next_byte()) << 8 | next_byte()) + 1u;
      // A step back is passed as the rest of a day forward: operands 0 and 0 give 8640000 - 10 =
      // 8639990 hundredths. The 1 added above keeps the step from being a whole day.
      run.tick_after(hundredths_per_day - hundredths * 10u % hundredths_per_day);
      ++ticks_fired_;
      break;
    }
    case status_byte: run.set_status(next_byte()); break;
    case keypad_byte: run.set_keypad(next_byte()); break;
    case buttons_value: run.set_buttons(next_byte() % 16u); break;
    default: break;
  }
  return true;
}

}  // namespace sb::fuzz
