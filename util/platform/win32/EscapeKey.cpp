// The Escape key as Windows reports it: held down when the most
// significant bit of its asynchronous state is set.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "util/platform/EscapeKey.h"

namespace jww::platform {

bool EscapeKeyHeld() { return (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0; }

}  // namespace jww::platform
