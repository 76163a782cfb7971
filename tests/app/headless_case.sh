#!/bin/sh
# headless_case.sh EXE STATUS PATTERN [ARGS...]
# Runs the game headless on the test level with a fresh save and config; passes
# when the exit status is STATUS and the last line of the output matches the
# extended regular expression PATTERN (for STATUS 2: standard error holds the
# usage and a line matching PATTERN). With CHECK_SAVE set, the save file must
# also contain that text afterwards; with CHECK_LOG, the output that line.
exe=$1 status=$2 pattern=$3
shift 3
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
XDG_CONFIG_HOME="$d" XDG_DATA_HOME="$d" "$exe" --headless --scene "Proving Ground" --save "$d/save.json" "$@" \
  >"$d/out" 2>"$d/err"
rc=$?
last=$(tail -n 1 "$d/out")
fail() {
  echo "FAILED: $*"
  echo "--- stdout (tail)"; tail -n 15 "$d/out"
  echo "--- stderr"; cat "$d/err"
  exit 1
}
[ "$rc" -eq "$status" ] || fail "exit status $rc, expected $status"
if [ "$status" -eq 2 ]; then
  grep -q "^usage:" "$d/err" || fail "no usage on standard error"
  grep -Eq -e "$pattern" "$d/err" || fail "standard error does not say '$pattern'"
  exit 0
fi
echo "$last" | grep -Eq -e "$pattern" || fail "last line '$last' does not match '$pattern'"
tail -n 2 "$d/out" | head -n 1 | grep -Eq '^state: [0-9a-f]{16}$' || fail "no state line before the result"
if [ -n "$CHECK_SAVE" ]; then grep -Fq "$CHECK_SAVE" "$d/save.json" || fail "save file lacks '$CHECK_SAVE'"; fi
if [ -n "$CHECK_LOG" ]; then grep -Fxq "$CHECK_LOG" "$d/out" || fail "no line '$CHECK_LOG'"; fi
exit 0
