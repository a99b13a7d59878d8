// Work that needs a round trip to the display, done at most once a frame.
//
// While the counting pass holds the thread it sets a progress text every
// hundred entities and polls the Escape key after each. Painting the text
// and asking the display for the key map cost a round trip each, a thousand
// times what counting a hundred entities costs; a screen shows a new picture
// only about every 16 ms anyway. A gate answers whether a frame has passed
// since the work was last done; a frame-cached probe asks the real one at
// most once a frame and answers its last reading in between, which still
// sees a key held for a tenth of a second.
//
// Knows no toolkit: the form of q418 (form/CountForm.h) runs the pass with
// them for every window.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "util/KeyState.h"

inline constexpr std::chrono::milliseconds kFrame{16};

class TFrameGate {
public:
    using TClock = std::chrono::steady_clock;

    explicit TFrameGate(TClock::duration frame = kFrame) : frame_(frame) {}

    // True, and the work counts as done now, when it has not been done yet
    // or a frame has passed since.
    bool Due(TClock::time_point now = TClock::now()) {
        if (done_ && now - last_ < frame_) return false;
        Done(now);
        return true;
    }
    // The work was done now, whether the gate was asked or not.
    void Done(TClock::time_point now = TClock::now()) {
        done_ = true;
        last_ = now;
    }

private:
    TClock::duration frame_;
    TClock::time_point last_{};
    bool done_ = false;
};

// The time now, as a gate reads it; an empty function stands for the
// steady clock.
using TNowFn = std::function<TFrameGate::TClock::time_point()>;

// A probe that asks `probe` at most once a frame, by the times `now` gives;
// an empty probe stays empty (Escape never held).
inline TEscProbe FrameCachedProbe(TEscProbe probe, TFrameGate::TClock::duration frame = kFrame,
                                  TNowFn now = {}) {
    if (!probe) return {};
    return [probe = std::move(probe), gate = TFrameGate(frame), now = std::move(now),
            held = false]() mutable {
        if (gate.Due(now ? now() : TFrameGate::TClock::now())) held = probe();
        return held;
    };
}
