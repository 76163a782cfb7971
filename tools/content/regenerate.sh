#!/usr/bin/env bash
# regenerate.sh: rebuilds every generated model (and the city of the bus levels) into a temporary directory and
# reports any file that differs from the one in content/models/ (or is missing
# on either side). Files equal but for the rounding of baked colours (another
# processor may sum the occlusion rays in another order) are reported and
# pass. Exit 0 when everything matches, 1 on a difference, 2 without numpy.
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
# The city of the bus levels (tools/content/city_map.py): its prefabs and route data.
"$py" "$root/tools/content/city_map.py" --out "$tmp/city"
for f in "$tmp"/city/content/prefabs/city/city*.json "$tmp"/city/content/data/city_*.json; do
  rel="${f#"$tmp"/city/}"
  if [[ ! -f "$root/$rel" ]]; then echo "new: $rel (not committed)"; status=1
  elif ! cmp -s "$f" "$root/$rel"; then echo "differs: $rel (run tools/content/city_map.py)"; status=1; fi
done
# The bus levels on the city and their scripted players' routes (tools/content/bus_levels.py).
"$py" "$root/tools/content/bus_levels.py" --check || status=1
# The traffic prefabs and the on-foot levels (tools/content/traffic_prefabs.py, foot_levels.py).
"$py" "$root/tools/content/traffic_prefabs.py" --check || status=1
"$py" "$root/tools/content/foot_levels.py" --check || status=1
if [[ "${1:-}" == "--write" ]]; then cp "$tmp"/*.glb "$root/content/models/"; fi
[[ $status == 0 ]] && echo "regenerate.sh: all $(ls "$tmp"/*.glb | wc -l) models match content/models/"
exit $status
