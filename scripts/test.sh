#!/usr/bin/env bash
# Sets up, builds Release and the sanitizer configuration (ASan + UBSan), and
# runs the whole test suite in both; then fuzzes each reader of outside data
# for a short while (SK_FUZZ_SECONDS each, 60 by default, 0 to skip).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/setup.sh"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
# The sanitizer build uses clang at -O1 with line tables only: a third of
# the compile time of g++ -O2 -g under the sanitizers, with stack traces that
# still name every line. Benchmarks measure the Release build; under the
# sanitizers they would only lengthen the build.
# CMake resets a cache made with another compiler and drops the options given
# with the change, which would leave an unsanitized build: start that one afresh.
if [[ -f "$root/build-sanitize/CMakeCache.txt" ]] &&
   ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$root/build-sanitize/CMakeCache.txt"; then
  rm -rf "$root/build-sanitize"
fi
"$root/scripts/build.sh" "$root/build-sanitize" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" -DSK_SANITIZE=ON -DSK_BUILD_BENCH=OFF
echo "== Release tests"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
echo "== Sanitizer tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"
fuzz_seconds="${SK_FUZZ_SECONDS:-60}"
if [ "$fuzz_seconds" != 0 ]; then
  echo "== Fuzzing the readers of outside data (${fuzz_seconds} s each, clang, ASan + UBSan)"
  "$root/tools/fuzz/run.sh" all "$fuzz_seconds"
fi
