// The frame gate and the frame-cached Escape probe that keep the window's
// pass from asking the display more than once a frame.
#include <gtest/gtest.h>

#include <chrono>

#include "form/FrameGate.h"
#include "util/MyFunc.h"

namespace {

using namespace std::chrono_literals;
using TClock = TFrameGate::TClock;

TEST(FrameGate, OpensOnceAFrame) {
    TFrameGate gate(16ms);
    const TClock::time_point t0{1s};
    EXPECT_TRUE(gate.Due(t0));  // never done: due at once
    EXPECT_FALSE(gate.Due(t0));
    EXPECT_FALSE(gate.Due(t0 + 15ms));
    EXPECT_TRUE(gate.Due(t0 + 16ms));   // a whole frame later
    EXPECT_FALSE(gate.Due(t0 + 31ms));  // counted from when it last opened
    EXPECT_TRUE(gate.Due(t0 + 32ms));
    gate.Done(t0 + 40ms);  // done outside the gate: the frame starts again
    EXPECT_FALSE(gate.Due(t0 + 55ms));
    EXPECT_TRUE(gate.Due(t0 + 56ms));
}

TEST(FrameCachedProbe, AsksTheRealProbeOnceAFrame) {
    int asked = 0;
    bool held = false;
    auto real = [&] {
        ++asked;
        return held;
    };
    // A frame longer than the test: the first reading is kept.
    TEscProbe cached = FrameCachedProbe(real, std::chrono::hours(1));
    EXPECT_FALSE(cached());
    held = true;
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(cached());
    EXPECT_EQ(asked, 1);

    // The first reading is fresh: a key already held is seen at once.
    TEscProbe fresh = FrameCachedProbe(real, std::chrono::hours(1));
    EXPECT_TRUE(fresh());
    EXPECT_EQ(asked, 2);

    // No frame at all: every poll reads the key.
    TEscProbe every = FrameCachedProbe(real, TClock::duration::zero());
    held = false;
    EXPECT_FALSE(every());
    held = true;
    EXPECT_TRUE(every());
    EXPECT_EQ(asked, 4);
}

TEST(FrameCachedProbe, NoProbeStaysNoProbe) {
    EXPECT_FALSE(static_cast<bool>(FrameCachedProbe({})));
    const TEscProbe before = SetEscProbe(FrameCachedProbe({}));
    EXPECT_FALSE(EscPressed());
    SetEscProbe(before);
}

}  // namespace
