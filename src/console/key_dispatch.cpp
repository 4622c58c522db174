/*
 * Turns the next key into a command by searching the shared bindings and then the edition's own. A
 * shared binding therefore wins when both tables hold the same byte, and an edition cannot rebind
 * a shared key.
 */
#include "console/key_dispatch.h"

#include "runtime/keys.h"

namespace sb {
namespace {

Command lookup(std::span<const KeyBinding> table, uint8_t byte) {
  for (const KeyBinding& binding : table) {
    if (binding.byte == byte) return binding.command;
  }
  return Command::none;
}

}  // namespace

Command find_binding(std::span<const KeyBinding> shared, std::span<const KeyBinding> own,
                     uint8_t byte) {
  const Command command = lookup(shared, byte);
  return command != Command::none ? command : lookup(own, byte);
}

Command read_bound_command(Platform& platform, const KeyBindings& bindings, uint8_t& last_key) {
  if (!read_next_key(platform, last_key)) return Command::none;
  if (last_key != extended_key_prefix) {
    return find_binding(bindings.shared_plain, bindings.own_plain, last_key);
  }
  // Scan codes overlap plain bytes, so they need tables of their own: 0x42 is F8 here but the
  // letter B as a plain byte.
  if (!read_next_key(platform, last_key)) return Command::none;
  return find_binding(bindings.shared_extended, bindings.own_extended, last_key);
}

}  // namespace sb
