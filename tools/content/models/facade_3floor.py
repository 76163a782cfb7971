"""A 3 m wide façade module, three floors: a 4.2 m shop floor and two 3.2 m
floors with 1.4 x 1.6 m windows. The street side is -Z; the wall stands on
z = 0 with its depth behind. The shop floor is a dark shopfront (roof brown
piers and glass) so the pavement reads against it (docs/art.md); the upper
floors carry the building's colour."""
from kit import Mesh, Model, Node

W, SHOP, FLOOR = 3.0, 4.2, 3.2


def build(colour="brick", name="Facade3"):
    wall = Mesh(name + "Wall")
    top = SHOP + 2 * FLOOR
    d = 0.4
    # Shopfront: piers, a fascia, the sill, a recessed glass front.
    wall.box((-W / 2, 0, -0.05), (-W / 2 + 0.3, SHOP, d), "roof", skip=("-y",))
    wall.box((W / 2 - 0.3, 0, -0.05), (W / 2, SHOP, d), "roof", skip=("-y",))
    wall.box((-W / 2 + 0.3, SHOP - 0.7, -0.05), (W / 2 - 0.3, SHOP, d), "roof")
    wall.box((-W / 2 + 0.3, 0, 0.1), (W / 2 - 0.3, 0.45, d), "roof", skip=("-y",))
    # Upper floors: the wall in four pieces round each window, a sill under it.
    for f in range(2):
        y0 = SHOP + f * FLOOR
        wy0, wy1 = y0 + 0.8, y0 + 0.8 + 1.6
        wall.box((-W / 2, y0, 0), (-0.7, y0 + FLOOR, d), colour)
        wall.box((0.7, y0, 0), (W / 2, y0 + FLOOR, d), colour)
        wall.box((-0.7, y0, 0), (0.7, wy0, d), colour)
        wall.box((-0.7, wy1, 0), (0.7, y0 + FLOOR, d), colour)
        wall.box((-0.8, wy0 - 0.08, -0.08), (0.8, wy0, 0.05), "white")         # sill
        wall.box((-0.7, wy0, 0.12), (-0.64, wy1, 0.18), "white", skip=("-x",))  # frame sides
        wall.box((0.64, wy0, 0.12), (0.7, wy1, 0.18), "white", skip=("+x",))
        wall.box((-0.05, wy0, 0.12), (0.05, wy1, 0.18), "white")               # mullion
    # Cornice and parapet.
    wall.box((-W / 2, top, -0.15), (W / 2, top + 0.25, d), "white")
    glass = Mesh(name + "Glass", material="Glass")
    glass.face([(-W / 2 + 0.3, 0.45, 0.2), (W / 2 - 0.3, 0.45, 0.2), (W / 2 - 0.3, SHOP - 0.7, 0.2),
                (-W / 2 + 0.3, SHOP - 0.7, 0.2)], "glass", out=(0, 0, -1))
    for f in range(2):
        y0 = SHOP + f * FLOOR + 0.8
        glass.face([(-0.64, y0, 0.18), (0.64, y0, 0.18), (0.64, y0 + 1.6, 0.18), (-0.64, y0 + 1.6, 0.18)],
                   "glass", out=(0, 0, -1))
    return Model(name, [
        Node(name, children=[Node("Wall", wall), Node("Windows", glass)])
    ], materials={"Glass": {"color": (1, 1, 1, 1)}}, ao_radius=0.7)
