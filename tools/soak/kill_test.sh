#!/usr/bin/env bash
# kill_test.sh [kills] [workers]: the save store killed with SIGKILL at random
# moments (default 1000 kills, 8 at a time), in two runs:
#   1. write-heavy children of the store itself, whose saves check themselves:
#      every save must load, hold one consistent set of values, never go back
#      in time, and lose no value older than about one flush interval;
#   2. the game itself, headless, played by the soak bot: every save it leaves
#      must load without an error, and the next start must own it and clear
#      the temporary files.
# Exits non-zero if either run fails. BUILD_DIR (default build) is the Release
# build; the saves go to a fresh folder under TMPDIR (default /tmp), which
# should be on a real disk rather than tmpfs for the syncs to mean anything.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
kills="${1:-1000}"
workers="${2:-8}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j 6 --target save_kill_run skarrowdelve >/dev/null
status=0
"$build/tools/save_kill_run" --kills "$kills" --workers "$workers" --max-delay 5 --seed "${SEED:-1}" || status=1
echo
"$build/tools/save_kill_run" --kills "$kills" --workers "$workers" --max-delay 3 --seed "${SEED:-1}" \
  --game "$build/app/skarrowdelve" --scene "Proving Ground" || status=1
exit "$status"
