// Parts of a tally's or a check's work on several processors: f(p) for
// every p in 0 .. parts - 1, each once, on up to `threads` threads (the
// calling one among them). What a part computes must not depend on the
// thread that runs it, so that the results are the same on any machine.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "util/platform/Processors.h"

namespace jww::tally {

// As many threads as may help: the processors the process may use, at most
// `cap`.
inline int32_t UsefulThreads(int32_t cap) {
    const auto cores = static_cast<int32_t>(jww::platform::UsableProcessors());
    return std::clamp(cores, 1, std::max(cap, 1));
}

template <class F>
void RunParts(int32_t parts, int32_t threads, F&& f) {
    std::atomic<int32_t> next{0};
    auto work = [&] {
        for (int32_t p = next.fetch_add(1); p < parts; p = next.fetch_add(1)) f(p);
    };
    std::vector<std::thread> helpers;
    const int32_t wanted = std::min(threads, parts) - 1;
    try {
        for (int32_t t = 0; t < wanted; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one do the rest.
    }
    work();
    for (std::thread& t : helpers) t.join();
}

}  // namespace jww::tally
