#!/usr/bin/env bash
# soak.sh [seconds] [scene...]: plays every level scene of content/build.json
# headless with the soak bot (tools/bots/soak_bot.h) for `seconds` of simulated
# time each (default 3600, one hour), or only the scenes named, and reports per
# scene: the exit status (a crash is a signal or a non-zero status), poses that
# were not numbers, error lines in the log, and the growth of resident memory.
#
# Resident memory is read by the bot itself from /proc/self/statm at every
# simulated minute; the growth is the reading at the end of the run minus the
# reading after the first simulated minute, when loading and first-use
# allocations are done. Targets: 0 crashes, 0 NaN poses, growth under 5 MB
# (5120 kB); the script exits non-zero if a scene misses one, or has error
# lines. Logs are kept in $SOAK_LOGS (default build/soak-logs). BUILD_DIR
# (default build) is the Release build; SEED (default 1) seeds the bot.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
seconds="${1:-3600}"
shift || true
seed="${SEED:-1}"
logs="${SOAK_LOGS:-$build/soak-logs}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j 6 --target skarrowdelve >/dev/null
game="$build/app/skarrowdelve"
mkdir -p "$logs"

# Every scene of the build list but the front-end screens.
scenes=()
if [[ $# -gt 0 ]]; then
  scenes=("$@")
else
  while IFS= read -r name; do scenes+=("$name"); done < <(python3 - "$root/content/build.json" <<'PY'
import json, sys
menus = {"MainMenu 1", "MainMenu", "LevelSelection", "Environment Selection", "BusSelection"}
for entry in json.load(open(sys.argv[1]))["scenes"]:
    if entry["name"] not in menus:
        print(entry["name"])
PY
)
fi

failed=0
printf '%-24s %-10s %6s %6s %10s %10s %10s %10s\n' scene status NaN errors "rss@1min" "rss end" "rss max" "growth kB"
for scene in "${scenes[@]}"; do
  slug="$(echo "$scene" | tr -c 'A-Za-z0-9\n' '_')"
  log="$logs/$slug.log"
  save="$(mktemp -d "${TMPDIR:-/tmp}/sk-soak-XXXXXX")"
  set +e
  "$game" --headless --scene "$scene" --seconds "$seconds" --bot soak --seed "$seed" \
    --save "$save/save.json" >"$log" 2>&1
  code=$?
  set -e
  rm -rf "$save"
  if (( code == 0 )); then status="ok"; elif (( code > 128 )); then status="signal$((code - 128))"; else status="exit$code"; fi
  nan="$(grep -c '^error: soak: NaN pose' "$log" || true)"
  nanTotal="$(sed -n 's/^soak: end at frame [0-9]*, rss -\{0,1\}[0-9]* kB, \([0-9]*\) NaN poses.*/\1/p' "$log" | tail -1)"
  [[ -n "$nanTotal" ]] && nan="$nanTotal"
  errors="$(grep -c '^error: ' "$log" || true)"
  first="$(sed -n 's/^soak: minute 1, rss \(-\{0,1\}[0-9]*\) kB.*/\1/p' "$log" | head -1)"
  last="$(sed -n 's/^soak: \(minute [0-9]*\|end at frame [0-9]*\), rss \(-\{0,1\}[0-9]*\) kB.*/\2/p' "$log" | tail -1)"
  max="$(sed -n 's/^soak: \(minute [0-9]*\|end at frame [0-9]*\), rss \(-\{0,1\}[0-9]*\) kB.*/\2/p' "$log" | sort -n | tail -1)"
  growth="-"
  if [[ -n "$first" && -n "$last" ]]; then growth=$((last - first)); fi
  printf '%-24s %-10s %6s %6s %10s %10s %10s %10s\n' "$scene" "$status" "$nan" "$errors" "${first:--}" "${last:--}" "${max:--}" "$growth"
  if [[ "$status" != ok || "$nan" != 0 || "$errors" != 0 ]]; then failed=1; fi
  if [[ "$growth" == - ]] || (( growth >= 5120 )); then failed=1; fi
done
echo "logs: $logs"
exit "$failed"
