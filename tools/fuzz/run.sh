#!/usr/bin/env bash
# run.sh <target|all> <seconds> [libFuzzer options...]
# Builds the fuzz targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs one target, or all of them side by side (one per
# core), for the given time from its seed corpus in tools/fuzz/corpus/<target>/
# (scene_json shares scene's). New inputs go to build-fuzz/corpus/<target>/,
# crashes to build-fuzz/crashes/<target>/; the status is non-zero if any target
# crashed. Targets: scene scene_json save ads bindings font model.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
target="${1:?usage: run.sh <target|all> <seconds> [libFuzzer options...]}"
seconds="${2:?usage: run.sh <target|all> <seconds> [libFuzzer options...]}"
shift 2
build="${SK_FUZZ_BUILD:-$root/build-fuzz}"
all=(scene scene_json save ads bindings font model)
if [[ "$target" == all ]]; then targets=("${all[@]}"); else targets=("$target"); fi
jobs="$(nproc 2>/dev/null || echo 2)"

command -v clang++ >/dev/null || { echo "run.sh: clang++ is needed (apt-get install clang libclang-rt-14-dev)"; exit 1; }
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" -DSK_FUZZ=ON \
         -DSK_BUILD_TESTS=OFF -DSK_BUILD_BENCH=OFF &&
       cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"; } >"$build/fuzz-build.log" 2>&1; then
  echo "run.sh: building the fuzz targets failed:"
  tail -n 40 "$build/fuzz-build.log"
  exit 1
fi

# Bytes per input: scene files and fonts need room for structure, the small
# settings files do not.
max_len() {
  case "$1" in
    scene|scene_json|font|model) echo 65536 ;;
    *) echo 8192 ;;
  esac
}

# One target per core at a time: each libFuzzer run is single-threaded.
fuzz_one() {
  local t="$1"; shift
  local corpus="$build/corpus/$t" crashes="$build/crashes/$t" log="$build/fuzz-$t.log"
  mkdir -p "$corpus" "$crashes"
  # The seeds are read, not written: new inputs go to the first directory only.
  if ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" \
      "$build/tools/fuzz/fuzz_$t" "$corpus" "$root/tools/fuzz/corpus/${t%_json}" -max_total_time="$seconds" \
      -max_len="$(max_len "$t")" -timeout=60 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$@" >"$log" 2>&1; then
    echo ok >"$build/fuzz-$t.status"
  else
    echo failed >"$build/fuzz-$t.status"
  fi
}

echo "== ${#targets[@]} fuzz target(s), ${seconds}s each, ${jobs} at a time"
running=0
for t in "${targets[@]}"; do
  rm -f "$build/fuzz-$t.status"
  fuzz_one "$t" "$@" &
  running=$((running + 1))
  if (( running >= jobs )); then wait -n || true; running=$((running - 1)); fi
done
wait

status=0
for t in "${targets[@]}"; do
  log="$build/fuzz-$t.log"
  echo "== fuzz_$t (log: $log)"
  if [[ "$(cat "$build/fuzz-$t.status" 2>/dev/null)" != ok ]]; then
    echo "fuzz_$t FAILED: see $log and $build/crashes/$t/"
    tail -n 40 "$log"
    status=1
  fi
  grep -E "^#[0-9]+.*(DONE|pulse|NEW|REDUCE)" "$log" | tail -n 1 || true
  grep -E "stat::(number_of_executed_units|peak_rss_mb)" "$log" || true
done
exit "$status"
