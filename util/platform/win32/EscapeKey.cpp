// The Escape key as Windows reports it.
//
// A program with windows has the window manager's library (user32) loaded
// from its start: the key's asynchronous state answers, held down while its
// most significant bit is set. A command-line program does not load that
// library for the key alone: under Wine its start costs some 0.15 s of
// processor time on every run, more than counting a million entities. It
// reads the key in its console's input instead (a key that goes down there
// and has not come up again is held), and where it has no console, no
// person can hold the key for it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "util/platform/EscapeKey.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace jww::platform {
namespace {

using TAsyncKeyState = SHORT(WINAPI*)(int);

// GetAsyncKeyState where user32 is loaded already; null elsewhere.
TAsyncKeyState AsyncKeyState() {
    static const TAsyncKeyState fn = []() -> TAsyncKeyState {
        HMODULE user = ::GetModuleHandleW(L"user32.dll");
        if (!user) return nullptr;
        return reinterpret_cast<TAsyncKeyState>(
            reinterpret_cast<void*>(::GetProcAddress(user, "GetAsyncKeyState")));
    }();
    return fn;
}

// The console's input buffer, whatever the standard input is; null where
// the program has no console.
HANDLE ConsoleInput() {
    static const HANDLE input = []() -> HANDLE {
        HANDLE h =
            ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return nullptr;
        DWORD mode = 0;
        if (!::GetConsoleMode(h, &mode)) {
            ::CloseHandle(h);
            return nullptr;
        }
        return h;  // kept until the program ends
    }();
    return input;
}

// Whether the console's waiting input leaves Escape down: its last event
// for the key is a key-down. The events stay where they are, for whoever
// reads the console next, as they do when the key's state is asked.
bool EscapeDownInConsole(HANDLE input) {
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0) return false;
    // What a person can type ahead in a moment; a fuller buffer is looked
    // at from its start.
    constexpr DWORD kMostEvents = 4096;
    std::vector<INPUT_RECORD> events(waiting < kMostEvents ? waiting : kMostEvents);
    DWORD got = 0;
    if (!::PeekConsoleInputW(input, events.data(), static_cast<DWORD>(events.size()), &got))
        return false;
    bool down = false;
    for (DWORD i = 0; i < got; ++i) {
        const INPUT_RECORD& e = events[i];
        if (e.EventType == KEY_EVENT && e.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE)
            down = e.Event.KeyEvent.bKeyDown != 0;
    }
    return down;
}

// Asking the console goes through the console's host, a round trip each
// time: the answer is kept for a frame (about 16 ms), as a window reads
// the key at most once a frame.
bool EscapeHeldInConsole(HANDLE input) {
    using TClock = std::chrono::steady_clock;
    constexpr int64_t kFrameNs = 16'000'000;
    static std::atomic<int64_t> askedAt{INT64_MIN};
    static std::atomic<bool> held{false};
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now().time_since_epoch())
            .count();
    const int64_t last = askedAt.load(std::memory_order_relaxed);
    if (last != INT64_MIN && now - last < kFrameNs) return held.load(std::memory_order_relaxed);
    const bool down = EscapeDownInConsole(input);
    held.store(down, std::memory_order_relaxed);
    askedAt.store(now, std::memory_order_relaxed);
    return down;
}

}  // namespace

bool EscapeKeyHeld() {
    if (const TAsyncKeyState keyState = AsyncKeyState()) return (keyState(VK_ESCAPE) & 0x8000) != 0;
    if (HANDLE input = ConsoleInput()) return EscapeHeldInConsole(input);
    return false;
}

}  // namespace jww::platform
