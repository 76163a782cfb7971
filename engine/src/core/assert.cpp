// The failure path of SK_ASSERT.
#include "engine/assert.h"

#include <cstdio>
#include <cstdlib>

namespace sk::detail {

// Prints the failed condition and ends the process. stdout is flushed first because abort() need
// not write out buffered output.
void assertFailed(const char* file, int line, const char* condition, const char* message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n%s\n", file, line, condition, message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace sk::detail
