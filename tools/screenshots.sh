#!/usr/bin/env bash
# screenshots.sh: draws every scene of content/build.json offscreen at
# 1280 x 720 and writes docs/screenshots/<scene>.png (the scene's name in
# lower case, spaces as underscores), the pictures the README shows. With a
# scripted player (--bot) it plays that far first and writes <scene>_<bot>.png.
#   tools/screenshots.sh [build-dir] [frame] [bot]   (defaults: build, 120, none)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
frame="${2:-120}"
bot="${3:-}"
game="$build/app/skarrowdelve"
[[ -x "$game" ]] || { echo "screenshots.sh: no game at $game (build it first)" >&2; exit 2; }
out="$root/docs/screenshots"
mkdir -p "$out"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/screenshots.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$tmp" XDG_RUNTIME_DIR="$tmp/run"
mkdir -m 700 "$tmp/run"
status=0
while IFS= read -r scene; do
  file="$(printf '%s' "$scene" | tr '[:upper:] ' '[:lower:]_')${bot:+_$bot}.png"
  # A fresh save for each scene, so every picture shows a first visit; a bus
  # level is opened as its selection screen opens it, with its number saved
  # first (the ball-run tracks start at the first one).
  level=()
  if [[ "$scene" =~ ^Level([0-9]+)$ ]] && (( BASH_REMATCH[1] >= 11 )); then level=(--set "CurrentLevel=${BASH_REMATCH[1]}"); fi
  if "$game" --content "$root/content" --scene "$scene" --screenshot "$out/$file" --frames "$frame" \
       ${bot:+--bot "$bot"} "${level[@]}" --save "$tmp/save-$file.json" > "$tmp/log" 2>&1; then
    echo "docs/screenshots/$file"
  else
    echo "screenshots.sh: '$scene' failed:" >&2; cat "$tmp/log" >&2; status=1
  fi
done < <(/usr/bin/python3 -c 'import json, sys; [print(s["name"]) for s in json.load(open(sys.argv[1]))["scenes"]]' "$root/content/build.json")
exit $status
