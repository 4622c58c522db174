#pragma once
// The key loop's dispatcher: one byte read, looked up in the edition's bindings, and the bound
// command performed. The bindings every console edition has form one shared table; an edition adds
// its own keys as data.

#include <cstdint>
#include <span>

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

// Key bytes.
inline constexpr uint8_t extended_key_prefix = 0x00;
inline constexpr uint8_t key_enter = 0x0D;
inline constexpr uint8_t key_space = 0x20;
inline constexpr uint8_t key_p = 0x70;
inline constexpr uint8_t key_m = 0x6D;
inline constexpr uint8_t key_t = 0x74;
inline constexpr uint8_t key_f = 0x66;
inline constexpr uint8_t key_h = 0x68;
inline constexpr uint8_t key_k = 0x6B;
inline constexpr uint8_t key_i = 0x69;

// Scan codes.
inline constexpr uint8_t scan_f1 = 0x3B;
inline constexpr uint8_t scan_f2 = 0x3C;
inline constexpr uint8_t scan_f3 = 0x3D;
inline constexpr uint8_t scan_f4 = 0x3E;
inline constexpr uint8_t scan_f5 = 0x3F;
inline constexpr uint8_t scan_f6 = 0x40;
inline constexpr uint8_t scan_f7 = 0x41;
inline constexpr uint8_t scan_f8 = 0x42;
inline constexpr uint8_t scan_left_arrow = 0x4B;
inline constexpr uint8_t scan_right_arrow = 0x4D;

// The keys every console edition binds alike.
inline constexpr KeyBinding shared_plain_bindings[] = {
    {key_space, Command::StartStop}, {key_p, Command::EnterMinutes},
    {key_m, Command::EnterSeconds},  {key_f, Command::NextPeriod},
    {key_i, Command::ToggleClockMode},
};
inline constexpr KeyBinding shared_extended_bindings[] = {
    {scan_f1, Command::HomePlusOne},   {scan_f2, Command::HomePlusTwo},
    {scan_f3, Command::HomeMinusOne},  {scan_f4, Command::HomeFoul},
    {scan_f5, Command::GuestPlusOne},  {scan_f6, Command::GuestPlusTwo},
    {scan_f7, Command::GuestMinusOne}, {scan_f8, Command::GuestFoul},
};

// The shared tables together with an edition's own keys.
constexpr KeyBindings edition_bindings(std::span<const KeyBinding> own_plain,
                                       std::span<const KeyBinding> own_extended) {
  return KeyBindings{shared_plain_bindings, own_plain, shared_extended_bindings, own_extended};
}

// The edition's command handlers, one call per bound key.
class CommandTarget {
 public:
  virtual void perform(Command command) = 0;

 protected:
  ~CommandTarget() = default;
};

// The command bound to a byte, or Command::none.
Command find_binding(std::span<const KeyBinding> shared, std::span<const KeyBinding> own,
                     uint8_t byte);

// Reads one byte into last_key and performs its command; the prefix 0 hands over to
// dispatch_extended_key. Unbound bytes are dropped.
void dispatch_key(Platform& platform, const KeyBindings& bindings, CommandTarget& target,
                  uint8_t& last_key);

// Reads the scan code into last_key and performs its command.
void dispatch_extended_key(Platform& platform, const KeyBindings& bindings, CommandTarget& target,
                           uint8_t& last_key);

}  // namespace sb
