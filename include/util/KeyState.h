// The replaceable key-state probe behind EscPressed.
//
// Windows tells any program whether a key is down (GetAsyncKeyState), and
// that is the answer without a probe. Elsewhere the library cannot know how
// to read the keyboard: the window installs a probe for its window system
// (the X11 key map), and without one Escape is never held. Tests install
// their own probe on every platform.
#pragma once

#include <functional>

using TEscProbe = std::function<bool()>;

// Installs `probe` (an empty function removes it) and returns the previous one.
TEscProbe SetEscProbe(TEscProbe probe);
// The reading that EscPressed makes while `probe` is installed: the probe
// itself, or without one the platform's own (GetAsyncKeyState on Windows;
// elsewhere a reading that is never held). A caller that puts a probe of its
// own in front of the installed one (the window, to read the key at most
// once a frame) reads the key through this.
TEscProbe EscKeyReading(TEscProbe probe);
