#include "programs/catalogue.h"

#include <type_traits>

#include "countdown/countdown_frame.h"

namespace sb {
namespace {

// Stops the build if a member of the store ever gains a destructor with work to do, which a global
// store must not have.
static_assert(std::is_trivially_destructible_v<ProgramStore>);

Program& bind_lamp_test(ProgramStore& store, Platform& platform) {
  store.lamp_test.bind(platform);
  return store.lamp_test;
}

// The edition is a template argument because ProgramInfo::bind is a plain function pointer with no
// parameter for it; each edition gets a function of its own.
template <const CountupEdition& edition>
Program& bind_countup(ProgramStore& store, Platform& platform) {
  store.countup.bind(edition, platform);
  return store.countup;
}

Program& bind_countdown(ProgramStore& store, Platform& platform) {
  store.countdown.bind(platform);
  return store.countdown;
}

constexpr ProgramInfo catalogue[] = {
    {lamp_test_name, lamp_test_summary, {lamp_test_positions, BoardInputs::none}, &bind_lamp_test},
    {countup_console_edition.name,
     "count-up clock to 20 or 30 minutes, keypad and horn, 12 positions",
     {match_frame_length(countup_console_edition), BoardInputs::keypad},
     &bind_countup<countup_console_edition>,
     countup_console_edition.keys},
    {countup_horn_console_edition.name,
     "count-up clock with a switchable horn on the port, keypad, 12 positions",
     {match_frame_length(countup_horn_console_edition), BoardInputs::keypad},
     &bind_countup<countup_horn_console_edition>,
     countup_horn_console_edition.keys},
    {countup_11_console_edition.name,
     "count-up clock without horn or keypad, 11 positions",
     {match_frame_length(countup_11_console_edition), BoardInputs::none},
     &bind_countup<countup_11_console_edition>,
     countup_11_console_edition.keys},
    {countdown_console_edition.name,
     "countdown clock from 20:00, attack clock, four push buttons, 12 positions",
     {countdown_frame_slots, BoardInputs::push_buttons},
     &bind_countdown,
     countdown_console_edition.keys},
};

// Stops at the first difference or at the end of left. The last comparison then holds only if both
// strings ended together: "lamp" against "lamp-test" compares the terminator with "-" and fails.
// Neither pointer may be null.
bool same_name(const char* left, const char* right) {
  while (*left != '\0' && *left == *right) {
    ++left;
    ++right;
  }
  return *left == *right;
}

}  // namespace

std::span<const ProgramInfo> program_catalogue() { return catalogue; }

// The match is exact, including case, and the pointer returned refers to the static table, so the
// caller never frees it.
const ProgramInfo* find_program(const char* name) {
  for (const ProgramInfo& info : catalogue) {
    if (same_name(name, info.name)) return &info;
  }
  return nullptr;
}

}  // namespace sb
