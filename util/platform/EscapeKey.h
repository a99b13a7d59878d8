// The Escape key as this platform can read it without a window.
#pragma once

namespace jww::platform {

// True while Escape is held down, where this platform can read the key's
// state without a window's help (Windows: GetAsyncKeyState). Elsewhere
// always false: the window installs a probe (util/KeyState.h).
bool EscapeKeyHeld();

}  // namespace jww::platform
