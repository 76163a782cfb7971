#!/usr/bin/python3
"""Writes every model of the game into content/models/ (or the directory given).

    /usr/bin/python3 tools/content/models/make_models.py [out-dir]

Each entry: the file name and the function that builds it. Prints each file's
triangle count against its budget (docs/art.md)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import buses  # noqa: E402
import facade_3floor  # noqa: E402
import kit  # noqa: E402
import lamp_post  # noqa: E402
import park_bench  # noqa: E402
import shelter  # noqa: E402
import street_props  # noqa: E402
import tree  # noqa: E402

# file, builder, triangle budget
MODELS = [
    ("shelter.glb", shelter.build, 1500),
    ("lamp_post.glb", lamp_post.build, 400),
    ("tree.glb", tree.build, 400),
    ("bench.glb", park_bench.build, 400),
    ("facade_3floor_brick.glb", lambda: facade_3floor.build("brick", "FacadeBrick"), 1500),
    ("facade_3floor_cream.glb", lambda: facade_3floor.build("cream", "FacadeCream"), 1500),
    ("facade_3floor_teal.glb", lambda: facade_3floor.build("teal", "FacadeTeal"), 1500),
    ("facade_3floor_slate.glb", lambda: facade_3floor.build("slate", "FacadeSlate"), 1500),
    ("facade_3floor_ochre.glb", lambda: facade_3floor.build("ochre", "FacadeOchre"), 1500),
    ("litter_bin.glb", street_props.litter_bin, 400),
    ("bollard.glb", street_props.bollard, 400),
    ("planter.glb", street_props.planter, 400),
    ("bus1.glb", lambda: buses.build(1), 6000),
    ("bus2.glb", lambda: buses.build(2), 6000),
    ("bus3.glb", lambda: buses.build(3), 6000),
    ("bus4.glb", lambda: buses.build(4), 6000),
    ("bus5.glb", lambda: buses.build(5), 6000),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "models")
    os.makedirs(out, exist_ok=True)
    over = False
    for name, build, budget in MODELS:
        model = build()
        # A model that baked its own occlusion into its colours is written as it is.
        tris = kit.write_glb(model, os.path.join(out, name), bake=not getattr(model, "baked_ao", False))
        flag = "" if tris <= budget else "  OVER BUDGET"
        over |= tris > budget
        print(f"{name}: {tris} triangles (budget {budget}){flag}")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
