#!/usr/bin/env bash
# kill_test.sh [kills] [workers]: the save store killed with SIGKILL at random
# moments of write-heavy runs (default 1000 kills, 8 at a time), with a report
# of what the kills left on disk. Exits non-zero if any save was unreadable,
# partial, older than an earlier one, or lost a value older than about one
# flush interval. BUILD_DIR (default build) is the Release build to use; the
# saves go to a fresh folder under TMPDIR (default /tmp), which should be on a
# real disk rather than tmpfs for the syncs to mean anything.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
kills="${1:-1000}"
workers="${2:-8}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j 6 --target save_kill_run >/dev/null
exec "$build/tools/save_kill_run" --kills "$kills" --workers "$workers" --max-delay 5 --seed "${SEED:-1}"
