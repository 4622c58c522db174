#pragma once
// The key loop's dispatcher: one byte read and looked up in the edition's bindings; the program
// performs the command bound to it. The bindings every console edition has form one shared table;
// an edition adds its own keys as data.

#include <cstdint>
#include <span>

#include "runtime/key_table.h"
#include "runtime/platform.h"

namespace sb {

enum class Command : uint8_t {
  none,
  StartStop,
  ToggleLimit,
  NextPeriod,
  EnterMinutes,
  EnterSeconds,
  EnterAttack,
  SoundHorn,
  ToggleClockMode,  // bound to "i", performed only while the clock is stopped
  ToggleHornEnable,
  HomePlusOne,
  HomePlusTwo,
  HomeMinusOne,
  HomeFoul,
  GuestPlusOne,
  GuestPlusTwo,
  GuestMinusOne,
  GuestFoul,
  ResumeAttack,
  ResetAttack,
  Undo,  // the host's undo: Ctrl-Z, a byte no edition binds otherwise
};

struct KeyBinding {
  uint8_t byte;
  Command command;
};

// Plain bytes and the scan codes of extended keys, each as the shared table plus the edition's.
struct KeyBindings {
  std::span<const KeyBinding> shared_plain;
  std::span<const KeyBinding> own_plain;
  std::span<const KeyBinding> shared_extended;
  std::span<const KeyBinding> own_extended;
};

// The letters the editions bind.
inline constexpr uint8_t key_p = 0x70;
inline constexpr uint8_t key_m = 0x6D;
inline constexpr uint8_t key_t = 0x74;
inline constexpr uint8_t key_f = 0x66;
inline constexpr uint8_t key_h = 0x68;
inline constexpr uint8_t key_k = 0x6B;
inline constexpr uint8_t key_i = 0x69;
// Ctrl-Z: no named key sends it and no entry dialog takes it (it is not a digit).
inline constexpr uint8_t key_undo = 0x1A;

// The keys every console edition binds alike.
inline constexpr KeyBinding shared_plain_bindings[] = {
    {space_key.character, Command::StartStop},
    {key_p, Command::EnterMinutes},
    {key_m, Command::EnterSeconds},
    {key_f, Command::NextPeriod},
    {key_i, Command::ToggleClockMode},
    {key_undo, Command::Undo},
};
inline constexpr KeyBinding shared_extended_bindings[] = {
    {f1_key.scan_code, Command::HomePlusOne},   {f2_key.scan_code, Command::HomePlusTwo},
    {f3_key.scan_code, Command::HomeMinusOne},  {f4_key.scan_code, Command::HomeFoul},
    {f5_key.scan_code, Command::GuestPlusOne},  {f6_key.scan_code, Command::GuestPlusTwo},
    {f7_key.scan_code, Command::GuestMinusOne}, {f8_key.scan_code, Command::GuestFoul},
};

// The shared tables together with an edition's own keys.
constexpr KeyBindings edition_bindings(std::span<const KeyBinding> own_plain,
                                       std::span<const KeyBinding> own_extended) {
  return KeyBindings{shared_plain_bindings, own_plain, shared_extended_bindings, own_extended};
}

// The command bound to a byte, or Command::none.
Command find_binding(std::span<const KeyBinding> shared, std::span<const KeyBinding> own,
                     uint8_t byte);

// Reads one byte into last_key and returns its command; after the prefix 0 the scan code is read
// into last_key and looked up among the extended keys. Unbound bytes give Command::none, and so
// do keys that have ended.
Command read_bound_command(Platform& platform, const KeyBindings& bindings, uint8_t& last_key);

}  // namespace sb
