/*
 * Reports a failed JWW_ASSERT, then ends the process.
 */
#include "util/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace jww::detail {

void AssertionFailed(const char* condition, const char* file, int line) noexcept {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

}  // namespace jww::detail
