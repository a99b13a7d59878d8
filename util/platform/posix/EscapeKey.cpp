// Without a window system of its own, this platform cannot read a key:
// the window installs its probe (util/KeyState.h).
#include "util/platform/EscapeKey.h"

namespace jww::platform {

bool EscapeKeyHeld() { return false; }

}  // namespace jww::platform
