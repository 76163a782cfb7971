#pragma once
// Which buses a level's end-to-end cases drive. The Release build plays the
// whole level x bus matrix; the sanitizer build, several times slower, plays
// each level with one bus, a different one from level to level so every bus
// is still driven somewhere (CMake defines SK_SAMPLED_MATRIX there).
#include <vector>

namespace sktest {

inline constexpr bool kSampledMatrix =
#ifdef SK_SAMPLED_MATRIX
    true;
#else
    false;
#endif

inline std::vector<int> busesFor(int level) {
    if (kSampledMatrix) return {(level % 5) + 1};
    return {1, 2, 3, 4, 5};
}

// The ball-run tracks: all ten, or under the sanitizers the first, a middle
// one and the longest.
inline std::vector<int> tracksUnderTest() {
    if (kSampledMatrix) return {0, 4, 9};
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

}  // namespace sktest
