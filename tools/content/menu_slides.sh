#!/usr/bin/env bash
# menu_slides.sh [build-dir]: draws the main menu's four slideshow pictures,
# content/textures/menu/slide1..4.png, as screenshots of the game's own worlds
# (the stagings are written by menu_scenes.py --slides) at 1280 x 720.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
game="$build/app/skarrowdelve"
[[ -x "$game" ]] || { echo "menu_slides.sh: no game at $game (build it first)" >&2; exit 2; }
tmp="$(mktemp -d "${TMPDIR:-/tmp}/menu_slides.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
cp -r "$root/content" "$tmp/content"
/usr/bin/python3 "$root/tools/content/menu_scenes.py" --slides "$tmp/content/scenes" > /dev/null
mv "$tmp/content/scenes/build.json" "$tmp/content/build.json"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$tmp" XDG_RUNTIME_DIR="$tmp/run"
mkdir -m 700 "$tmp/run"
for i in 1 2 3 4; do
  "$game" --content "$tmp/content" --scene "Slide$i" --frames 3 \
    --screenshot "$root/content/textures/menu/slide$i.png" --save "$tmp/save.json" > "$tmp/log" 2>&1 \
    || { cat "$tmp/log" >&2; exit 1; }
  echo "content/textures/menu/slide$i.png"
done
