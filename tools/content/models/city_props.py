"""Street props and the world's edge: traffic light, railing fence, hydrant,
newspaper kiosk, the hotel's valet stand, and the boundary wall. Each stands
on the ground (y = 0) with its origin at the middle of its foot; the side
facing the road is -Z."""
import math

import lod
from kit import Mesh, Model, Node

SIGNALS = {"SignalRed": "red", "SignalAmber": "yellow", "SignalGreen": "green"}


def traffic_light():
    """A 3.4 m pole with the head facing the road; the three lamps are their
    own nodes with their own materials so a script can light one. From 60 m
    (a lens is 4 pixels there) the pole and lenses have fewer sides and the
    visors go; the far lenses draw with the same materials, so they light too."""
    return lod.with_far(traffic_light_version(), traffic_light_version(True), 60)


def traffic_light_version(far=False):
    suffix = "Far" if far else ""
    pole = Mesh("TrafficPole" + suffix)
    if not far:
        pole.cylinder((0, 0, 0), 0.2, 0.12, 8, "slate", caps=(False, True))
    pole.cylinder((0, 0, 0), 0.07, 3.4, 4 if far else 8, "slate", caps=(False, not far))
    head = Mesh("TrafficHead" + suffix)
    head.box((-0.2, 2.3, -0.25), (0.2, 3.35, 0.05), "navy")
    for i in range(0 if far else 3):
        y = 3.15 - i * 0.33
        head.box((-0.17, y + 0.14, -0.45), (0.17, y + 0.17, -0.25), "navy")   # visor
    head.box((-0.32, 2.22, -0.04), (0.32, 3.43, -0.01), "white", skip=("+z",))  # backboard, a rim round the head
    kids = [Node("Pole", pole), Node("Head", head)]
    for i, (name, colour) in enumerate(SIGNALS.items()):
        lamp = Mesh(name + "Lens" + suffix, material=name)
        lamp.cylinder((0, 0, 0), 0.13, 0.02, 5 if far else 10, colour, caps=(False, True))
        # The lens faces the road: a disc turned to face -Z.
        lamp_node = Node(name.replace("Signal", "Lamp"), lamp, position=(0, 3.15 - i * 0.33, -0.26),
                         rotation=(-math.sin(math.pi / 4), 0, 0, math.cos(math.pi / 4)))
        kids.append(lamp_node)
    mats = {name: {"color": (1, 1, 1, 1)} for name in SIGNALS}
    return Model("TrafficLight", [Node("TrafficLight", children=kids)], materials=mats, ao_radius=0.5)


def fence():
    """A 3 m railing section, 1.1 m high, posts at both ends (sections share
    them when laid end to end along x). From 50 m (the rails a pixel high)
    the posts, rails and uprights are flat on both faces."""
    return lod.with_far(fence_version(), fence_version(True), 50)


def fence_version(far=False):
    m = Mesh("FenceFar" if far else "Fence")
    if far:
        for x0, y0, x1, y1 in ([(x - 0.05, 0, x + 0.05, 1.15) for x in (-1.5, 1.5)] +
                               [(-1.45, y, 1.45, y + 0.06) for y in (0.15, 0.95)] +
                               [(-1.2 + i * 0.3 - 0.02, 0.21, -1.2 + i * 0.3 + 0.02, 1.05) for i in range(9)]):
            for z, out in ((-0.03, (0, 0, -1)), (0.03, (0, 0, 1))):
                m.face([(x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z)], "green", out=out)
        return Model("Fence", [Node("Fence", m)], ao_radius=0.4)
    for x in (-1.5, 1.5):
        m.box((x - 0.05, 0, -0.05), (x + 0.05, 1.15, 0.05), "green", skip=("-y",))
    for y in (0.15, 0.95):
        m.box((-1.45, y, -0.03), (1.45, y + 0.06, 0.03), "green")
    for i in range(9):
        x = -1.2 + i * 0.3
        m.box((x - 0.02, 0.21, -0.02), (x + 0.02, 1.05, 0.02), "green", skip=("-y", "+y"))
    return Model("Fence", [Node("Fence", m)], ao_radius=0.4)


def hydrant():
    m = Mesh("Hydrant")
    m.cylinder((0, 0, 0), 0.16, 0.08, 8, "red", caps=(False, True))
    m.cylinder((0, 0.08, 0), 0.11, 0.52, 8, "red", caps=(False, False))
    m.cylinder((0, 0.6, 0), 0.13, 0.1, 8, "red", caps=(False, False), top_radius=0.06)
    m.cylinder((0, 0.7, 0), 0.05, 0.06, 6, "metal", caps=(False, True))
    m.box((-0.2, 0.38, -0.05), (0.2, 0.46, 0.05), "metal")
    return Model("Hydrant", [Node("Hydrant", m)], ao_radius=0.4)


def kiosk():
    """A newspaper kiosk, 2.4 x 1.8 m, its hatch and counter facing the road."""
    body = Mesh("KioskBody")
    body.box((-1.2, 0, -0.9), (1.2, 0.3, 0.9), "roof", skip=("-y",))            # plinth
    body.box((-1.2, 0.3, -0.9), (1.2, 1.0, 0.9), "green", skip=("-y",))
    body.box((-1.2, 1.0, -0.7), (1.2, 2.3, 0.9), "green", skip=("-y",))
    body.box((-1.2, 1.0, -0.9), (-0.9, 2.3, -0.7), "green", skip=("-y",))
    body.box((0.9, 1.0, -0.9), (1.2, 2.3, -0.7), "green", skip=("-y",))
    body.box((-1.3, 1.0, -1.15), (1.3, 1.06, -0.9), "white")                     # counter
    body.box((-1.45, 2.3, -1.25), (1.45, 2.45, 1.05), "white")                   # roof slab
    body.face([(-1.35, 2.45, -1.1), (1.35, 2.45, -1.1), (0.0, 2.9, -0.1)], "green", out=(0, 0.5, -1))
    body.face([(-1.35, 2.45, 0.9), (1.35, 2.45, 0.9), (0.0, 2.9, -0.1)], "green", out=(0, 0.5, 1))
    body.face([(-1.35, 2.45, -1.1), (-1.35, 2.45, 0.9), (0.0, 2.9, -0.1)], "green", out=(-1, 0.5, 0))
    body.face([(1.35, 2.45, -1.1), (1.35, 2.45, 0.9), (0.0, 2.9, -0.1)], "green", out=(1, 0.5, 0))
    body.box((-0.9, 2.0, -0.93), (0.9, 2.28, -0.9), "yellow")                    # name board
    body.box((-0.8, 1.06, -1.1), (0.8, 1.12, -0.92), "cream")                    # papers on the counter
    glass = Mesh("KioskGlass", material="Glass")
    glass.face([(-0.9, 1.1, -0.72), (0.9, 1.1, -0.72), (0.9, 1.95, -0.72), (-0.9, 1.95, -0.72)], "glass",
               out=(0, 0, -1))
    return Model("Kiosk", [Node("Kiosk", children=[Node("Body", body), Node("Window", glass)])],
                 materials={"Glass": {"color": (1, 1, 1, 1)}}, ao_radius=0.8)


def valet_stand():
    """The hotel valet's lectern with its key board (hooks and tags) on the
    side facing the drive, 1.2 m high."""
    m = Mesh("ValetStand")
    m.box((-0.3, 0, -0.25), (0.3, 0.08, 0.25), "roof", skip=("-y",))
    m.box((-0.06, 0.08, -0.06), (0.06, 0.95, 0.06), "metal", skip=("-y",))
    # The desk top, sloping toward the valet (+z), and the key board below it.
    m.face([(-0.32, 1.05, -0.22), (0.32, 1.05, -0.22), (0.32, 1.18, 0.2), (-0.32, 1.18, 0.2)], "trunk",
           out=(0, 1, 0.3))
    m.box((-0.32, 0.95, -0.22), (0.32, 1.05, 0.2), "trunk", skip=("+y",))
    m.box((-0.3, 0.55, -0.12), (0.3, 0.95, -0.08), "navy")                      # board
    m.box((-0.25, 0.9, -0.14), (0.25, 0.93, -0.12), "yellow")                   # the brass rail
    for i in range(4):
        x = -0.2 + i * 0.135
        for j in range(2):
            y = 0.82 - j * 0.18
            m.box((x - 0.02, y, -0.14), (x + 0.02, y + 0.06, -0.12), "white")  # key tags
    m.box((-0.28, 1.1, 0.2), (0.28, 1.24, 0.23), "ochre")                       # the "Valet" plate
    return Model("ValetStand", [Node("ValetStand", m)], ao_radius=0.4)


WALL_LEN = 36.0


def edge_wall():
    """The world's boundary, one 36 m tile long along x: a grass verge, a
    stone wall 1.2 m high with piers every 6 m, and a hedge behind it. The
    road side is -Z; the wall's face is 0.4 m behind the origin. Its collider
    is a tall box in the prefab, not these faces. From 80 m each pier and its
    cap are one block."""
    return lod.with_far(edge_wall_version(), edge_wall_version(True), 80, shared=("Verge", "Hedge"))


def edge_wall_version(far=False):
    h = WALL_LEN / 2
    wall = Mesh("EdgeWallFar" if far else "EdgeWall")
    wall.box((-h, 0, -0.4), (h, 1.2, 0.4), "cream", skip=("-y", "-x", "+x"))
    wall.box((-h, 1.2, -0.5), (h, 1.3, 0.5), "white", skip=("-x", "+x"))           # coping
    for i in range(6):
        x = -h + i * 6.0
        if far:
            wall.box((x - 0.05, 0, -0.6), (x + 0.65, 1.6, 0.6), "kerb", skip=("-y",))
            continue
        wall.box((x, 0, -0.55), (x + 0.6, 1.5, 0.55), "kerb", skip=("-y",))
        wall.box((x - 0.05, 1.5, -0.6), (x + 0.65, 1.6, 0.6), "white", skip=())
    verge = Mesh("EdgeVerge")
    verge.face([(-h, 0.01, -2.0), (h, 0.01, -2.0), (h, 0.01, -0.4), (-h, 0.01, -0.4)], "grass", out=(0, 1, 0))
    hedge = Mesh("EdgeHedge", ao_strength=0.35)
    hedge.box((-h, 0, 0.5), (h, 2.6, 2.1), "leaves_dark", skip=("-y", "-x", "+x"))
    hedge.box((-h, 2.6, 0.8), (h, 3.0, 1.8), "leaves_light", skip=("-y", "-x", "+x"))
    return Model("EdgeWall", [Node("EdgeWall", children=[Node("Wall", wall), Node("Verge", verge),
                                                         Node("Hedge", hedge)])], ao_radius=1.0)


def edge_corner():
    """Closes the corner where two edge walls meet. The origin is where the
    walls' centre lines cross; the town lies towards -X and -Z (yaw 0 at the
    +X +Z corner of the world)."""
    m = Mesh("EdgeCorner")
    m.box((-0.6, 0, -0.6), (2.1, 1.5, 2.1), "kerb", skip=("-y",))
    m.box((-0.7, 1.5, -0.7), (2.2, 1.6, 2.2), "white")
    hedge = Mesh("EdgeCornerHedge", ao_strength=0.35)
    hedge.box((0.5, 1.6, 0.5), (2.1, 2.6, 2.1), "leaves_dark", skip=("-y",))
    hedge.box((0.8, 2.6, 0.8), (1.8, 3.0, 1.8), "leaves_light", skip=("-y",))
    return Model("EdgeCorner", [Node("EdgeCorner", children=[Node("Pier", m), Node("Hedge", hedge)])],
                 ao_radius=1.0)
