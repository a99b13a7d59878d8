/*
 * Counts the calling thread's affinity mask on Linux, with the hardware count as fallback.
 */
#include "util/platform/Processors.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace jww::platform {

unsigned UsableProcessors() noexcept {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails where the kernel's mask is larger than the fixed-size cpu_set_t.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
#endif
    const unsigned n = std::thread::hardware_concurrency();
    // The library returns 0 for an unknown count.
    return n > 0 ? n : 1;
}

}  // namespace jww::platform
