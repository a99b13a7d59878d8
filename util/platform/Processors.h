// The processors this process may run on: the ones its affinity allows (a
// container's CPU set, `taskset`, a job object's mask), which
// std::thread::hardware_concurrency does not look at. Work split over
// more threads than that only takes turns on the same processors.
#pragma once

namespace jww::platform {

// At least 1.
unsigned UsableProcessors() noexcept;

}  // namespace jww::platform
