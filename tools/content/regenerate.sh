#!/usr/bin/env bash
# regenerate.sh: rebuilds every generated model (and the city of the bus levels) into a temporary directory and
# reports any file that differs from the one in content/models/ (or is missing
# on either side); the same for the generated scenes, the city of the bus
# levels, its route data, the sounds in content/sounds/ and the generated
# pictures in content/textures/. Models equal but
# for the rounding of baked colours (another processor may sum the occlusion
# rays in another order) are reported and pass. Exit 0 when everything
# matches, 1 on a difference, 2 without numpy.
#   tools/content/regenerate.sh [--write]   (--write also copies the new files in)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
py=/usr/bin/python3
if ! "$py" -c 'import numpy' 2>/dev/null; then
  echo "regenerate.sh: needs Debian's python3-numpy (apt-get install -y python3-numpy)" >&2
  exit 2
fi
tmp="$(mktemp -d "${TMPDIR:-/tmp}/models.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
"$py" "$root/tools/content/models/make_models.py" "$tmp" >/dev/null
status=0
for f in "$tmp"/*.glb; do
  name="$(basename "$f")"
  committed="$root/content/models/$name"
  if [[ ! -f "$committed" ]]; then
    echo "new: content/models/$name (not committed)"; status=1
  elif ! cmp -s "$f" "$committed"; then
    if report="$("$py" "$root/tools/content/models/glb_diff.py" "$committed" "$f")"; then
      echo "rounding only: content/models/$name"
    else
      echo "differs: content/models/$name"; status=1
    fi
    echo "$report" | sed 's/^/  /'
  fi
done
for f in "$root"/content/models/*.glb; do
  [[ -e "$f" ]] || continue
  [[ -f "$tmp/$(basename "$f")" ]] || { echo "stale: content/models/$(basename "$f") (no generator makes it)"; status=1; }
done
# Scene generators that write whole files: compared byte for byte.
"$py" "$root/tools/content/ballrun_level1.py" "$tmp/scenes"
for rel in content/scenes/level1.json content/data/ballrun_level1_routes.json docs/ballrun-tracks.md; do
  if ! cmp -s "$tmp/scenes/$rel" "$root/$rel"; then echo "differs: $rel (run tools/content/ballrun_level1.py)"; status=1; fi
done
# The city of the bus levels (tools/content/city_map.py): its prefabs and route data.
"$py" "$root/tools/content/city_map.py" --out "$tmp/city"
for f in "$tmp"/city/content/prefabs/city/city*.json "$tmp"/city/content/data/city_*.json; do
  rel="${f#"$tmp"/city/}"
  if [[ ! -f "$root/$rel" ]]; then echo "new: $rel (not committed)"; status=1
  elif ! cmp -s "$f" "$root/$rel"; then echo "differs: $rel (run tools/content/city_map.py)"; status=1; fi
done
# Sounds: numpy's sine may differ in the last bit between processors, so a
# sample one step off after rounding to 16 bits counts as rounding.
mkdir -p "$tmp/sounds"
"$py" "$root/tools/content/sounds.py" "$tmp/sounds" >/dev/null
if ! "$py" - "$tmp/sounds" "$root/content/sounds" <<'PY'
import glob, os, sys, wave
import numpy as np
new, old = sys.argv[1], sys.argv[2]
bad = 0
def read(path):
    with wave.open(path) as w:
        return w.getparams()[:3], np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(int)
for f in sorted(glob.glob(os.path.join(new, "*.wav"))):
    name = os.path.basename(f)
    committed = os.path.join(old, name)
    if not os.path.exists(committed):
        print("new: content/sounds/%s (not committed)" % name); bad = 1; continue
    (pa, a), (pb, b) = read(f), read(committed)
    if pa != pb or len(a) != len(b) or (len(a) and np.max(np.abs(a - b)) > 1):
        print("differs: content/sounds/%s" % name); bad = 1
for f in sorted(glob.glob(os.path.join(old, "*.wav"))):
    if not os.path.exists(os.path.join(new, os.path.basename(f))):
        print("stale: content/sounds/%s (no generator makes it)" % os.path.basename(f)); bad = 1
sys.exit(bad)
PY
then status=1; fi
# The bus levels on the city and their scripted players' routes (tools/content/bus_levels.py).
"$py" "$root/tools/content/bus_levels.py" --check || status=1
# The traffic prefabs and the on-foot levels (tools/content/traffic_prefabs.py, foot_levels.py).
"$py" "$root/tools/content/traffic_prefabs.py" --check || status=1
"$py" "$root/tools/content/foot_levels.py" --check || status=1
# Generators that write beside the tools they run from (the front end's scenes,
# the garage's picture, Proving Ground, the menu pictures, the UI's glyphs and
# textures): run from a copy, compared byte for byte.
mkdir -p "$tmp/front/tools" "$tmp/front/content/scenes" "$tmp/front/content/textures/menus"
cp -r "$root/tools/content" "$tmp/front/tools/"
cp "$root"/content/textures/make_*.py "$tmp/front/content/textures/"
for gen in tools/content/menu_scenes.py tools/content/garage_scenes.py tools/content/proving_ground.py \
           tools/content/menu_textures.py content/textures/make_ui_icons.py content/textures/make_textures.py; do
  "$py" "$tmp/front/$gen" >/dev/null || { echo "failed: $gen"; status=1; }
done
for f in "$tmp"/front/content/scenes/*.json "$tmp"/front/content/textures/*.png "$tmp"/front/content/textures/*/*.png; do
  rel="content/${f#"$tmp"/front/content/}"
  if [[ ! -f "$root/$rel" ]]; then echo "new: $rel (not committed)"; status=1
  elif ! cmp -s "$f" "$root/$rel"; then echo "differs: $rel (run its generator in tools/content/ or content/textures/)"; status=1; fi
done
if [[ "${1:-}" == "--write" ]]; then cp "$tmp"/*.glb "$root/content/models/"; cp "$tmp"/sounds/*.wav "$root/content/sounds/"; fi
[[ $status == 0 ]] && echo "regenerate.sh: all $(ls "$tmp"/*.glb | wc -l) models match content/models/, all $(ls "$tmp"/sounds/*.wav | wc -l) sounds match content/sounds/"
exit $status
