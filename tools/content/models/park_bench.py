"""Park bench, 1.8 m: two metal frames, wooden seat and back slats."""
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
    return Model("Bench", [Node("Bench", m)], ao_radius=0.6)
