#!/usr/bin/python3
"""Says how two .glb files differ: JSON keys that changed, and per accessor the
largest difference of its decoded values.  glb_diff.py A.glb B.glb

Exit status 0 when the JSON is the same and every value is within rounding
(normalised integers, the baked colours, within 64 of 65535 (0.1 %); floats
within 1e-5): the occlusion is summed by numpy, whose order of additions may
differ from one processor to another. Otherwise 1."""
import json
import struct
import sys

SIZES = {5120: ("b", 1), 5121: ("B", 1), 5122: ("h", 2), 5123: ("H", 2), 5125: ("I", 4), 5126: ("f", 4)}
COUNT = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}


def load(path):
    data = open(path, "rb").read()
    jl = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + jl])
    at = 20 + jl
    binary = data[at + 8:] if at < len(data) else b""
    return doc, binary


def values(doc, binary, i):
    a = doc["accessors"][i]
    v = doc["bufferViews"][a["bufferView"]]
    fmt, size = SIZES[a["componentType"]]
    n = COUNT[a["type"]]
    stride = v.get("byteStride", size * n)
    start = v.get("byteOffset", 0) + a.get("byteOffset", 0)
    return [struct.unpack_from("<" + fmt * n, binary, start + k * stride) for k in range(a["count"])]


def main(a, b):
    da, ba = load(a)
    db, bb = load(b)
    same = True
    for key in sorted(set(da) | set(db)):
        if key != "accessors" and da.get(key) != db.get(key):
            print(f"JSON '{key}' differs")
            same = False
    na, nb = len(da.get("accessors", [])), len(db.get("accessors", []))
    if na != nb or da.get("accessors") != db.get("accessors"):
        print(f"accessors differ ({na} against {nb})")
        same = False
    for i in range(min(na, nb)):
        va, vb = values(da, ba, i), values(db, bb, i)
        if len(va) != len(vb):
            print(f"accessor {i}: {len(va)} values against {len(vb)}")
            same = False
            continue
        worst = max((abs(x - y) for p, q in zip(va, vb) for x, y in zip(p, q)), default=0)
        if worst:
            tolerance = 64 if da["accessors"][i].get("normalized") else 1e-5
            rounding = worst <= tolerance
            print(f"accessor {i}: values differ by up to {worst:g}" + (" (rounding)" if rounding else ""))
            same &= rounding
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
