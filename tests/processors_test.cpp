// The processors the process may use: its affinity, not the machine's
// count, so that work is not split over more threads than can run at once.
#include <gtest/gtest.h>

#include <thread>

#include "util/platform/Processors.h"

#if defined(__linux__)
#include <sched.h>
#endif

TEST(Processors, AtLeastOneAndNoMoreThanTheMachine) {
    const unsigned n = jww::platform::UsableProcessors();
    EXPECT_GE(n, 1u);
    if (std::thread::hardware_concurrency() > 0) {
        EXPECT_LE(n, std::thread::hardware_concurrency());
    }
}

#if defined(__linux__)
TEST(Processors, FollowTheAffinity) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(jww::platform::UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &before)) ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(jww::platform::UsableProcessors(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}
#endif
