// The replaceable key-state probe behind EscPressed.
//
// The library cannot know how to read the keyboard: the window installs a
// probe for its platform (X11 key map, or GetAsyncKeyState on Windows), tests
// install their own, and without any probe Escape is never held.
#pragma once

#include <functional>

using TEscProbe = std::function<bool()>;

// Installs `probe` (an empty function removes it) and returns the previous one.
TEscProbe SetEscProbe(TEscProbe probe);
