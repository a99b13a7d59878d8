// The Escape key's state for EscPressed, read from the platform's keyboard
// state (never from messages) so that the counting pass can poll it while it
// holds the thread.
#pragma once

// Installs the probe of the running platform: the X11 key map on "xcb" with a
// display, GetAsyncKeyState on Windows; nothing elsewhere (the offscreen
// platform, for one, has no keyboard). Answers whether a probe was installed.
// Call after the application object exists.
bool InstallEscProbe();
// Removes it again, before the display goes away.
void RemoveEscProbe();
