// Checks for programmer mistakes: calls that can only come from wrong code (a
// behaviour method on a destroyed behaviour, a frame run from inside a hook, a
// tree attached twice). Bad data (scene files, saves) never asserts; it is
// reported in the log and the game goes on.
//
// SK_ASSERT(cond, message) is active when SK_ASSERTS is defined (Debug and
// sanitizer builds) and compiles to nothing otherwise, so the condition must have
// no side effects. On failure it prints the place, the condition and the message,
// which says what to do instead, and aborts.
#pragma once

namespace sk::detail {
[[noreturn]] void assertFailed(const char* file, int line, const char* condition, const char* message);
}  // namespace sk::detail

#if defined(SK_ASSERTS)
#define SK_ASSERT(cond, message) \
    ((cond) ? static_cast<void>(0) : ::sk::detail::assertFailed(__FILE__, __LINE__, #cond, message))
#else
#define SK_ASSERT(cond, message) static_cast<void>(0)
#endif

namespace sk {
#if defined(SK_ASSERTS)
inline constexpr bool kAssertsActive = true;
#else
inline constexpr bool kAssertsActive = false;
#endif
}  // namespace sk
