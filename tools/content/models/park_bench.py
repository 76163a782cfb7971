"""Park bench, 1.8 m: two metal frames, wooden seat and back slats."""
import lod
from kit import Mesh, Model, Node


def build():
    m = Mesh("Bench")
    for x in (-0.8, 0.74):
        m.box((x, 0, -0.25), (x + 0.06, 0.45, -0.19), "metal", skip=("-y",))
        m.box((x, 0, 0.19), (x + 0.06, 0.85, 0.25), "metal", skip=("-y",))
        m.box((x, 0.4, -0.25), (x + 0.06, 0.45, 0.25), "metal")
    for i, z in enumerate((-0.22, -0.08, 0.06)):
        m.box((-0.9, 0.45, z), (0.9, 0.49, z + 0.12), "trunk")
    for y in (0.58, 0.72):
        m.box((-0.9, y, 0.24), (0.9, y + 0.1, 0.28), "trunk")
    return lod.with_far(Model("Bench", [Node("Bench", m)], ao_radius=0.6), far(), FAR_AT)


# From 40 m a slat is a pixel: the seat and the back are one board each, the
# frames one upright each.
FAR_AT = 40


def far():
    m = Mesh("BenchFar")
    for x in (-0.8, 0.74):
        m.box((x, 0, -0.25), (x + 0.06, 0.85, 0.25), "metal", skip=("-y",))
    m.box((-0.9, 0.45, -0.22), (0.9, 0.49, 0.18), "trunk", skip=("-y",))
    m.box((-0.9, 0.58, 0.24), (0.9, 0.82, 0.28), "trunk")
    return Model("Bench", [Node("Bench", m)], ao_radius=0.6)
