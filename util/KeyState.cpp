#include "util/KeyState.h"

#include <utility>

#include "util/MyFunc.h"
#include "util/platform/EscapeKey.h"

namespace {

// The one probe of the process. A function-local static is built on first
// use, so a probe can be installed from any static initialiser.
TEscProbe& InstalledProbe() {
    static TEscProbe probe;
    return probe;
}

}  // namespace

TEscProbe SetEscProbe(TEscProbe probe) {
    TEscProbe previous = std::move(InstalledProbe());
    InstalledProbe() = std::move(probe);
    return previous;
}

TEscProbe EscKeyReading(TEscProbe probe) {
    if (probe) return probe;
    return jww::platform::EscapeKeyHeld;
}

bool EscPressed() {
    try {
        const TEscProbe& probe = InstalledProbe();
        if (probe) return probe();
        // Without a probe, the key as the platform reads it on its own
        // (Windows does; elsewhere it is never held).
        return jww::platform::EscapeKeyHeld();
    } catch (...) {
        // A probe that fails cannot tell that the key is down.
        return false;
    }
}
