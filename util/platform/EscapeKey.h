// The Escape key as this platform can read it without a window.
#pragma once

namespace jww::platform {

// True while Escape is held down, where this platform can read the key's
// state without a window's help (Windows: the key's asynchronous state in
// a program with windows, the console's input in a command-line program).
// Elsewhere always false: the window installs a probe (util/KeyState.h).
bool EscapeKeyHeld();

}  // namespace jww::platform
