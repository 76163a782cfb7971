#!/usr/bin/python3
"""Writes the load-time benchmark's two files into bench/data/ (or the
directory given): a bus-sized mesh of about 5,000 triangles in 8 parts, and a
30-node hierarchy of small parts (a person's or a bus's rig). Occlusion is
not baked: only the reading is measured.

    /usr/bin/python3 tools/content/models/make_bench_models.py [out-dir]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kit import Mesh, Model, Node, write_glb  # noqa: E402


def bus():
    body = Mesh("BusBody")
    # A hull of many panels, as a bevelled bus body would have.
    for i in range(60):
        z = -6 + i * 0.2
        for j in range(10):
            y = 0.4 + j * 0.29
            body.box((-1.275, y, z), (1.275, y + 0.28, z + 0.19), "red" if j < 4 else "white", skip=("+z", "-z"))
    wheels = []
    for k, (x, z) in enumerate(((-1.1, 4), (1.1, 4), (-1.1, -3.5), (1.1, -3.5))):
        w = Mesh(f"Wheel{k}")
        w.cylinder((0, -0.15, 0), 0.5, 0.3, 24, "tyre")
        w.cylinder((0, 0.15, 0), 0.3, 0.02, 24, "metal")
        wheels.append(Node(f"Wheel{k}", w, position=(x, 0.5, z), rotation=(0, 0, 0.7071068, 0.7071068)))
    glass = Mesh("BusGlass", material="Glass")
    for i in range(24):
        glass.box((-1.28, 1.2, -5.5 + i * 0.45), (1.28, 2.5, -5.1 + i * 0.45), "glass", skip=("+y", "-y"))
    return Model("BenchBus", [Node("Bus", children=[Node("Body", [body]), Node("Glass", glass)] + wheels)])


def rig():
    parts = []
    for i in range(29):
        m = Mesh(f"Part{i}")
        m.box((-0.1, 0, -0.1), (0.1, 0.3, 0.1), "blue")
        parts.append(Node(f"Part{i}", m, position=(0, 0.3, 0)))
    # A chain of 5 with 4 more chains hanging off its nodes: 30 nodes in all.
    root = Node("Rig", children=[])
    chains = [parts[i:i + 6] for i in range(0, 24, 6)] + [parts[24:]]
    for c in chains:
        for a, b in zip(c, c[1:]):
            a.children.append(b)
        root.children.append(c[0])
    return Model("BenchRig", [root])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "..", "bench", "data")
    os.makedirs(out, exist_ok=True)
    for name, build in (("bench_bus.glb", bus), ("bench_rig.glb", rig)):
        print(name, write_glb(build(), os.path.join(out, name), bake=False), "triangles")


if __name__ == "__main__":
    main()
