#!/usr/bin/env bash
# Sets up, builds Release and the sanitizer configuration (ASan + UBSan), and
# runs the whole test suite in both.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/setup.sh"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
"$root/scripts/build.sh" "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSK_SANITIZE=ON
echo "== Release tests"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
echo "== Sanitizer tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"
