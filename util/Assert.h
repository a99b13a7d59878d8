// JWW_ASSERT(condition): an invariant the code after it relies on, checked
// where a broken one should stop the program at once, with the file, the
// line and the condition on stderr: Debug builds, and the sanitizer and
// fuzz builds (the build defines JWW_ASSERTIONS=1 there). Elsewhere, in
// the optimised builds that ship and are measured, it is nothing: the
// condition is not evaluated, and names it uses still count as used.
//
// An assertion states what the code around it makes true; it is never the
// way bad input is refused, which every build does on its own.
#pragma once

#ifndef JWW_ASSERTIONS
#define JWW_ASSERTIONS 0
#endif

namespace jww::detail {

// Writes "FILE:LINE: invariant broken: CONDITION" to stderr and aborts.
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line) noexcept;

}  // namespace jww::detail

#if JWW_ASSERTIONS
#define JWW_ASSERT(condition)                                                       \
    ((condition) ? static_cast<void>(0)                                             \
                 : ::jww::detail::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define JWW_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
