#pragma once
// What the operator is told below the console about the keys: a legend of every key the running
// program binds, made from its edition's bindings, and the line of an entry dialog that waits for
// a digit, made from the state the dialog reports.

#include <string>
#include <vector>

#include "console/key_dispatch.h"
#include "runtime/entry_dialog_state.h"

namespace sb {

// "space start/stop clock", "p set minutes", ..., "x end the program": one entry for each key the
// bindings hold, in the order an operator reads them, and "x" last. The undo key is listed only
// where the host offers the undo (--undo); without it the key does nothing.
std::vector<std::string> key_legend_entries(const KeyBindings& keys, bool with_undo = false);

// The line shown while an entry dialog waits, with the digit typed so far; empty while none does.
std::string entry_dialog_line(const EntryDialogState& state, const KeyBindings& keys);

}  // namespace sb
