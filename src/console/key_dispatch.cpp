#include "console/key_dispatch.h"

namespace sb {
namespace {

Command lookup(std::span<const KeyBinding> table, uint8_t byte) {
  for (const KeyBinding& binding : table) {
    if (binding.byte == byte) return binding.command;
  }
  return Command::none;
}

void perform_bound(CommandTarget& target, Command command) {
  if (command != Command::none) target.perform(command);
}

}  // namespace

Command find_binding(std::span<const KeyBinding> shared, std::span<const KeyBinding> own,
                     uint8_t byte) {
  const Command command = lookup(shared, byte);
  return command != Command::none ? command : lookup(own, byte);
}

void dispatch_key(Platform& platform, const KeyBindings& bindings, CommandTarget& target,
                  uint8_t& last_key) {
  last_key = platform.read_key();
  if (last_key == extended_key_prefix) {
    dispatch_extended_key(platform, bindings, target, last_key);
    return;
  }
  perform_bound(target, find_binding(bindings.shared_plain, bindings.own_plain, last_key));
}

void dispatch_extended_key(Platform& platform, const KeyBindings& bindings, CommandTarget& target,
                           uint8_t& last_key) {
  last_key = platform.read_key();
  perform_bound(target, find_binding(bindings.shared_extended, bindings.own_extended, last_key));
}

}  // namespace sb
