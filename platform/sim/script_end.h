#pragma once
// Thrown by SimPlatform::read_key when the script has ended while the program waits for a key;
// the simulator catches it to leave the program where it stands. Nothing else throws it.

namespace sb {

struct ScriptEnded {};

}  // namespace sb
