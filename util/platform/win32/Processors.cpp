#include "util/platform/Processors.h"

#include <windows.h>

#include <bit>
#include <thread>

namespace jww::platform {

unsigned UsableProcessors() noexcept {
    // The mask covers the process's processor group, which holds every
    // processor on machines of up to 64.
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        const int n = std::popcount(static_cast<unsigned long long>(process));
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

}  // namespace jww::platform
