"""Small street furniture: a litter bin, a bollard, a planter with a bush.
Each stands on the pavement with its origin at the middle of its foot."""
import math

import lod
from kit import Mesh, Model, Node

# From 60 m these are a few pixels: fewer sides, no trim.
FAR_AT = 60


def litter_bin():
    return lod.with_far(litter_bin_version(), litter_bin_version(True), FAR_AT)


def litter_bin_version(far=False):
    m = Mesh("LitterBinFar")
    if far:
        m.cylinder((0, 0, 0), 0.05, 0.9, 3, "slate", caps=(False, False))
        m.cylinder((0, 0.35, -0.2), 0.23, 0.6, 6, "green", caps=(False, True), top_radius=0.25)
        return Model("LitterBin", [Node("LitterBin", m)], ao_radius=0.5)
    m = Mesh("LitterBin")
    m.cylinder((0, 0, 0), 0.05, 0.9, 6, "slate", caps=(False, True))          # the post
    m.cylinder((0, 0.35, -0.2), 0.22, 0.55, 10, "green", top_radius=0.24)      # the bin, road side of the post
    m.cylinder((0, 0.9, -0.2), 0.25, 0.05, 10, "slate")                         # the lid rim
    return Model("LitterBin", [Node("LitterBin", m)], ao_radius=0.5)


def bollard():
    return lod.with_far(bollard_version(), bollard_version(True), FAR_AT)


def bollard_version(far=False):
    if far:
        m = Mesh("BollardFar")
        m.cylinder((0, 0, 0), 0.1, 0.93, 4, "slate", caps=(False, True), top_radius=0.07)
        return Model("Bollard", [Node("Bollard", m)], ao_radius=0.4)
    m = Mesh("Bollard")
    m.cylinder((0, 0, 0), 0.1, 0.85, 8, "slate", caps=(False, False))
    m.cylinder((0, 0.85, 0), 0.1, 0.08, 8, "slate", caps=(False, False), top_radius=0.06)
    m.cylinder((0, 0.93, 0), 0.06, 0.04, 8, "slate", caps=(False, False), top_radius=0)
    m.cylinder((0, 0.62, 0), 0.105, 0.08, 8, "white", caps=(False, False))     # a reflective band
    return Model("Bollard", [Node("Bollard", m)], ao_radius=0.4)


def planter():
    return lod.with_far(planter_version(), planter_version(True), FAR_AT)


def planter_version(far=False):
    if far:
        box = Mesh("PlanterBoxFar")
        box.box((-0.65, 0, -0.65), (0.65, 0.58, 0.65), "cream", skip=("-y",))
        bush = Mesh("PlanterBushFar", ao_strength=0.35)
        bush.cylinder((0, 0.58, 0), 0.5, 0.67, 5, "leaves_light", smooth=False, caps=(False, False), top_radius=0)
        return Model("Planter", [Node("Planter", children=[Node("Box", box), Node("Bush", bush)])], ao_radius=0.6)
    box = Mesh("PlanterBox")
    box.box((-0.6, 0, -0.6), (0.6, 0.5, 0.6), "cream", skip=("-y", "+y"))
    box.box((-0.5, 0.4, -0.5), (0.5, 0.45, 0.5), "soil", skip=("-y",))
    for x0, x1, z0, z1 in ((-0.65, 0.65, -0.65, -0.5), (-0.65, 0.65, 0.5, 0.65), (-0.65, -0.5, -0.5, 0.5),
                           (0.5, 0.65, -0.5, 0.5)):
        box.box((x0, 0.5, z0), (x1, 0.58, z1), "white", skip=("-y",))          # the rim
    bush = Mesh("PlanterBush", ao_strength=0.35)
    n = 8
    ring = [(math.cos(2 * math.pi * (i + 0.5) / n), math.sin(2 * math.pi * (i + 0.5) / n)) for i in range(n)]
    for i in range(n):
        (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % n]
        cm, sm = (c0 + c1) / 2, (s0 + s1) / 2
        bush.face([(c0 * 0.3, 0.45, s0 * 0.3), (c1 * 0.3, 0.45, s1 * 0.3), (c1 * 0.55, 0.8, s1 * 0.55),
                   (c0 * 0.55, 0.8, s0 * 0.55)], "leaves_light", (cm, -0.3, sm))
        bush.face([(c0 * 0.55, 0.8, s0 * 0.55), (c1 * 0.55, 0.8, s1 * 0.55), (0, 1.25, 0)], "leaves_light",
                  (cm, 0.6, sm))
    return Model("Planter", [Node("Planter", children=[Node("Box", box), Node("Bush", bush)])], ao_radius=0.6)
