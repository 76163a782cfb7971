#!/bin/sh
# headless_twice.sh EXE SAME|DIFFERENT "ARGS A" "ARGS B"
# Runs the game headless twice on the test level, each with a fresh save, and
# compares the two state lines.
exe=$1 want=$2 a=$3 b=$4
state() {
  d=$(mktemp -d) || exit 1
  # shellcheck disable=SC2086  # the arguments are split on purpose
  XDG_CONFIG_HOME="$d" XDG_DATA_HOME="$d" "$exe" --headless --scene "Proving Ground" --save "$d/save.json" $1 \
    2>/dev/null | grep '^state: '
  rm -rf "$d"
}
sa=$(state "$a")
sb=$(state "$b")
echo "A ($a): $sa"
echo "B ($b): $sb"
[ -n "$sa" ] && [ -n "$sb" ] || { echo "FAILED: a run printed no state line"; exit 1; }
case $want in
  SAME) [ "$sa" = "$sb" ] || { echo "FAILED: the two runs ended in different states"; exit 1; } ;;
  DIFFERENT) [ "$sa" != "$sb" ] || { echo "FAILED: different runs ended in the same state"; exit 1; } ;;
esac
exit 0
