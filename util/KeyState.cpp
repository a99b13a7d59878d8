#include "util/KeyState.h"

#include <utility>

#include "util/MyFunc.h"

namespace {

// The one probe of the process. A function-local static is built on first
// use, so a probe can be installed from any static initialiser.
TEscProbe& InstalledProbe()
{
    static TEscProbe probe;
    return probe;
}

}  // namespace

TEscProbe SetEscProbe(TEscProbe probe)
{
    TEscProbe previous = std::move(InstalledProbe());
    InstalledProbe() = std::move(probe);
    return previous;
}

bool EscPressed()
{
    try {
        const TEscProbe& probe = InstalledProbe();
        return probe ? probe() : false;
    } catch (...) {
        // A probe that fails cannot tell that the key is down.
        return false;
    }
}
