// The Escape key's state for EscPressed, read from the platform's keyboard
// state (never from messages) so that the counting pass can poll it while it
// holds the thread.
#pragma once

// Installs the probe of the running platform where the library cannot read
// the key on its own: the X11 key map on "xcb" with a display. On Windows
// the library reads the key itself and nothing is installed; elsewhere
// (the offscreen platform, for one, has no keyboard) the key cannot be
// read. Answers whether the key can be read. Call after the application
// object exists.
bool InstallEscProbe();
// Removes it again, before the display goes away.
void RemoveEscProbe();
