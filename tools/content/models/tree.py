"""Street tree, about 7 m: a tapered trunk and a faceted crown of two greens.
The crown is its own node so a clip ("Sway") can rock it in the wind."""
import math

import lod
from kit import Clip, Mesh, Model, Node, quat_about_axis

CROWN_Y = 3.2


def crown(mesh, cx, cy, cz, r, h, color, segments=7, underside=True):
    # A faceted bulb: a ring of slanted faces below and a cone above.
    ring = [(math.cos(2 * math.pi * (i + 0.5) / segments), math.sin(2 * math.pi * (i + 0.5) / segments))
            for i in range(segments)]
    bottom, mid, top = cy, cy + h * 0.4, cy + h
    for i in range(segments):
        (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % segments]
        cm, sm = (c0 + c1) / 2, (s0 + s1) / 2
        mesh.face([(cx + c0 * r * 0.45, bottom, cz + s0 * r * 0.45), (cx + c1 * r * 0.45, bottom, cz + s1 * r * 0.45),
                   (cx + c1 * r, mid, cz + s1 * r), (cx + c0 * r, mid, cz + s0 * r)], color, (cm, -0.4, sm))
        mesh.face([(cx + c0 * r, mid, cz + s0 * r), (cx + c1 * r, mid, cz + s1 * r), (cx, top, cz)], color,
                  (cm, 0.5, sm))
    if underside:
        mesh.face([(cx + c * r * 0.45, bottom, cz + s * r * 0.45) for c, s in ring], color, (0, -1, 0))


def build():
    trunk = Mesh("TreeTrunk")
    trunk.cylinder((0, 0, 0), 0.2, CROWN_Y + 0.8, 8, "trunk", caps=(False, False), top_radius=0.12)
    leaves = Mesh("TreeCrown", ao_strength=0.35)
    crown(leaves, 0, 0, 0, 2.1, 3.6, "leaves_dark", 12)
    crown(leaves, 0.9, 1.6, 0.5, 1.3, 2.2, "leaves_light", 9)
    crown(leaves, -1.0, 1.2, -0.6, 1.2, 2.0, "leaves_light", 9)
    crown(leaves, -0.2, 2.2, 1.0, 1.0, 1.8, "leaves_light", 9)
    crown(leaves, 0.4, 0.9, -1.2, 1.0, 1.6, "leaves_dark", 9)
    keys = [0.0, 1.5, 3.0, 4.5, 6.0]
    angles = [0, 2.0, 0, -2.0, 0]
    sway = Clip("Sway", [("Crown", "rotation", keys, [quat_about_axis(a, (1, 0, 0.4)) for a in angles], "LINEAR")])
    return lod.with_far(lod.with_far(Model("Tree", [
        Node("Tree", children=[Node("Trunk", trunk), Node("Crown", leaves, position=(0, CROWN_Y, 0))])
    ], clips=[sway], ao_radius=2.0), far(), FAR_AT), far(True), FAR2_AT)


# From 60 m the crowns have fewer facets and no undersides (a 2 m crown is
# 20 pixels across there, its underside a sliver), the trunk fewer sides;
# from 150 m (8 pixels) fewer again, the two crowns hidden most behind the
# others left out.
FAR_AT, FAR2_AT = 60, 150


def far(very=False):
    suffix = "Far2" if very else "Far"
    trunk = Mesh("TreeTrunk" + suffix)
    trunk.cylinder((0, 0, 0), 0.2, CROWN_Y + 0.8, 3 if very else 4, "trunk", caps=(False, False), top_radius=0.12)
    leaves = Mesh("TreeCrown" + suffix, ao_strength=0.35)
    crown(leaves, 0, 0, 0, 2.1, 3.6, "leaves_dark", 5 if very else 7, False)
    crown(leaves, 0.9, 1.6, 0.5, 1.3, 2.2, "leaves_light", 4 if very else 5, False)
    crown(leaves, -1.0, 1.2, -0.6, 1.2, 2.0, "leaves_light", 4 if very else 5, False)
    if not very:
        crown(leaves, -0.2, 2.2, 1.0, 1.0, 1.8, "leaves_light", 5, False)
        crown(leaves, 0.4, 0.9, -1.2, 1.0, 1.6, "leaves_dark", 5, False)
    return Model("Tree", [
        Node("Tree", children=[Node("Trunk", trunk), Node("Crown", leaves, position=(0, CROWN_Y, 0))])
    ], ao_radius=2.0)
