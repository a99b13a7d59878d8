// The Escape key as this platform can read it without a window.
#pragma once

namespace jww::platform {

// Whether this platform can read the key's state without a window's help
// (Windows: GetAsyncKeyState). Elsewhere the window installs a probe.
bool HasEscapeKeyState();
// True while Escape is held down; false where HasEscapeKeyState is false.
bool EscapeKeyHeld();

}  // namespace jww::platform
