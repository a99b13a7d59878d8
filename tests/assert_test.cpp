// The invariant check JWW_ASSERT: in the builds that check invariants a
// broken one stops the program with its place and condition; in the others
// the condition is not even evaluated, so that a check costs nothing where
// the program is measured.
#include "util/Assert.h"

#include <gtest/gtest.h>

namespace {

int g_evaluated = 0;

bool Holds(bool value) {
    ++g_evaluated;
    return value;
}

TEST(Assert, AHoldingInvariantLetsTheProgramGoOn) {
    g_evaluated = 0;
    JWW_ASSERT(Holds(true));
    EXPECT_EQ(g_evaluated, JWW_ASSERTIONS ? 1 : 0);
}

#if JWW_ASSERTIONS && GTEST_HAS_DEATH_TEST
TEST(AssertDeathTest, ABrokenInvariantStopsTheProgramSayingWhereAndWhat) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(JWW_ASSERT(Holds(false) && "the blocks come in order"),
                 "assert_test\\.cpp:[0-9]+: invariant broken: Holds\\(false\\) && \"the blocks come "
                 "in order\"");
}
#elif !JWW_ASSERTIONS
TEST(Assert, ABrokenInvariantIsNotEvenEvaluatedWhereNothingIsChecked) {
    g_evaluated = 0;
    JWW_ASSERT(Holds(false));
    EXPECT_EQ(g_evaluated, 0);
}
#endif

}  // namespace
