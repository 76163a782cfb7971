"""Road tiles on a 36 m grid: a 7 m carriageway between 0.15 m kerbs, 3 m
pavements (kerb included) and the building lots up to the tile edge.

The pavement and the lots are the ground (y = 0, so buildings and props stand
at y = 0 as everywhere else); the carriageway lies a kerb lower, at -0.15.
36 m is four periods of the 3 m dash / 6 m gap centre line, so the dashes run
on across tiles, and it leaves room for a 12 m kerb radius at the junction
corners (the arc meets the straight kerb 2.5 m before the tile edge). Roads
run along Z through the tile centre; a piece's arms end at the tile edges at
x = 0 or z = 0, so any two tiles meet where their roads do.

Each tile is one `Ground` mesh (carriageway, kerbs and pavements, the
collider) and one `Markings` mesh lifted 1.5 cm over the asphalt. Traffic
keeps right, so stop lines and the bus bay are on the right of the lane."""
import math

import lod
from city_bake import Prebaked
from kit import Mesh, Node

TILE = 36.0
H = TILE / 2
ROAD = 3.5          # half the carriageway
KERB = 0.3
PAVE = 3.0          # pavement width, kerb included
DROP = -0.15        # the carriageway below the ground
LIFT = DROP + 0.015  # paint
RADIUS = 12.0       # junction kerb radius
ARC = 8             # segments per quarter circle
DASH, GAP, LINE = 3.0, 6.0, 0.15
GUTTER = 0.4        # the strip along the kerb that its baked shadow darkens


def _up(m, pts, colour, y):
    m.face([(x, y, z) for x, z in pts], colour, out=(0, 1, 0))


def _band(m, a, b, colour, y):
    """Quads between two polylines of equal length, flat at height y."""
    for i in range(len(a) - 1):
        _up(m, [a[i], a[i + 1], b[i + 1], b[i]], colour, y)


def _kerb_face(m, line, toward):
    """The kerb's upright face along a polyline; `toward` gives each quad's
    outward direction from its midpoint (the carriageway side)."""
    for i in range(len(line) - 1):
        (x0, z0), (x1, z1) = line[i], line[i + 1]
        mx, mz = (x0 + x1) / 2, (z0 + z1) / 2
        ox, oz = toward(mx, mz)
        m.face([(x0, DROP, z0), (x1, DROP, z1), (x1, 0, z1), (x0, 0, z0)], "kerb", out=(ox, 0, oz))


def _fan(m, centre, ring, colour, y):
    for i in range(len(ring) - 1):
        a, b = ring[i], ring[i + 1]
        if abs((a[0] - centre[0]) * (b[1] - centre[1]) - (a[1] - centre[1]) * (b[0] - centre[0])) < 1e-9:
            continue
        _up(m, [centre, a, b], colour, y)


def _quadrant(m, sx, sz, kind, arc=ARC):
    """One quarter of a tile, u along x away from the centre, v along z
    (u, v in [0, H]), mirrored into place by (sx, sz). kind: "corner" (arms
    along both axes, a kerb arc), "side" (the kerb runs along z), "end" (it
    runs along x)."""
    def w(p):
        return (sx * p[0], sz * p[1])

    def path(d):
        if kind == "side":
            return [(ROAD + d, 0.0), (ROAD + d, H)]
        if kind == "end":
            return [(H, ROAD + d), (0.0, ROAD + d)]
        c = ROAD + RADIUS
        r = RADIUS - d
        pts = [(ROAD + d, H)]
        for i in range(arc + 1):
            a = math.pi / 2 * i / arc
            pts.append((c - r * math.cos(a), c - r * math.sin(a)))
        pts.append((H, ROAD + d))
        return pts

    edge, top, back, gutter = path(0.0), path(KERB), path(PAVE), path(-GUTTER)
    # Asphalt: fan from the tile centre to the gutter, then the gutter strip.
    if kind == "side":
        asphalt = [(0.0, 0.0), (ROAD - GUTTER, 0.0), (ROAD - GUTTER, H), (0.0, H)]
    elif kind == "end":
        asphalt = [(0.0, 0.0), (H, 0.0), (H, ROAD - GUTTER), (0.0, ROAD - GUTTER)]
    else:
        asphalt = [(0.0, 0.0), (H, 0.0)] + list(reversed(gutter)) + [(0.0, H)]
    _fan(m, w(asphalt[0]), [w(p) for p in asphalt[1:]], "asphalt", DROP)
    _band(m, [w(p) for p in gutter], [w(p) for p in edge], "asphalt", DROP)
    _band(m, [w(p) for p in edge], [w(p) for p in top], "kerb", 0.0)
    _band(m, [w(p) for p in top], [w(p) for p in back], "pavement", 0.0)
    if kind == "side":
        lot = [(ROAD + PAVE, 0.0), (H, 0.0), (H, H), (ROAD + PAVE, H)]
        _up(m, [w(p) for p in lot], "pavement", 0.0)
    elif kind == "end":
        lot = [(0.0, ROAD + PAVE), (H, ROAD + PAVE), (H, H), (0.0, H)]
        _up(m, [w(p) for p in lot], "pavement", 0.0)
    else:
        _fan(m, w((H, H)), [w(p) for p in back], "pavement", 0.0)
    ex = [w(p) for p in edge]

    def toward(x, z):
        if kind == "side":
            return (-sx, 0)
        if kind == "end":
            return (0, -sz)
        c = (sx * (ROAD + RADIUS), sz * (ROAD + RADIUS))
        return (x - c[0], z - c[1])
    _kerb_face(m, ex, toward)


def _rect(m, x0, z0, x1, z1, colour):
    _up(m, [(x0, z0), (x1, z0), (x1, z1), (x0, z1)], colour, LIFT)


def _dashes_z(m, z0, z1, x=0.0):
    """Centre dashes along z from z0 to z1 (a whole number of periods)."""
    n = int(round((z1 - z0) / (DASH + GAP)))
    for i in range(n):
        c = z0 + (i + 0.5) * (DASH + GAP)
        _rect(m, x - LINE / 2, c - DASH / 2, x + LINE / 2, c + DASH / 2, "white")


def _stop_line(m, arm):
    """Across the lane arriving from the arm at +z, +x, -z or -x (traffic keeps right)."""
    d = ROAD + RADIUS + 0.6
    if arm == "+z":
        _rect(m, -ROAD + 0.2, d, -0.1, d + 0.3, "white")
    elif arm == "-z":
        _rect(m, 0.1, -d - 0.3, ROAD - 0.2, -d, "white")
    elif arm == "+x":
        _rect(m, d, 0.1, d + 0.3, ROAD - 0.2, "white")
    else:
        _rect(m, -d - 0.3, -ROAD + 0.2, -d, -0.1, "white")


# From 100 m the kerb arcs have half the segments (their 12 m radius is 75
# pixels there, the corners they cut a pixel).
FAR_AT, FAR_ARC = 100, ARC // 2


def _tile(name, quadrants, arms, marks=None, far=False):
    ground = Mesh(name + "Ground" + ("Far" if far else ""))
    for (sx, sz), kind in quadrants.items():
        _quadrant(ground, sx, sz, kind, FAR_ARC if far else ARC)
    paint = Mesh(name + "Markings")
    if marks:
        marks(paint)
    for arm in arms:
        _stop_line(paint, arm)
    return _model(name, ground, paint)


def _model(name, ground, paint):
    kids = [Node("Ground", ground)]
    if paint.tris:
        kids.append(Node("Markings", paint))
        paint.ao = [1.0] * len(paint.positions)
    # The paint lies 1.5 cm over the asphalt: left in the bake it would black
    # out every asphalt corner under a line.
    return Prebaked(name, [Node(name, children=kids)], ground=False, ao_radius=0.8, skip=("Markings",)).finish()


def straight():
    q = {(1, 1): "side", (-1, 1): "side", (1, -1): "side", (-1, -1): "side"}
    return _tile("RoadStraight", q, (), lambda m: _dashes_z(m, -H, H))


def crossing():
    """The straight with a zebra crossing across its middle; the centre line
    stops 3 m short of it."""
    def marks(m):
        _dashes_z(m, -H, -H + 9)
        _dashes_z(m, H - 9, H)
        for i in range(7):
            x = -ROAD + 0.25 + i * 1.0
            _rect(m, x, -1.5, x + 0.5, 1.5, "white")
        # Give-way bars before the stripes, one per direction.
        _rect(m, 0.1, -3.0, ROAD - 0.2, -2.7, "white")
        _rect(m, -ROAD + 0.2, 2.7, -0.1, 3.0, "white")
    q = {(1, 1): "side", (-1, 1): "side", (1, -1): "side", (-1, -1): "side"}
    return _tile("RoadCrossing", q, (), marks)


def junction_t():
    """Through road along z, the branch to +x."""
    q = {(1, 1): "corner", (1, -1): "corner", (-1, 1): "side", (-1, -1): "side"}
    return lod.with_far(_tile("RoadJunctionT", q, ("+x",)), _tile("RoadJunctionT", q, ("+x",), far=True), FAR_AT,
                        shared=("Markings",))


def junction_x():
    q = {(1, 1): "corner", (1, -1): "corner", (-1, 1): "corner", (-1, -1): "corner"}
    arms = ("+z", "-z", "+x", "-x")
    return lod.with_far(_tile("RoadJunctionX", q, arms), _tile("RoadJunctionX", q, arms, far=True), FAR_AT,
                        shared=("Markings",))


def bend():
    """A quarter turn from the -z edge to the +x edge about the tile corner
    (H, -H): the centre line at radius H, the inner kerb at 14.5 m."""
    return lod.with_far(bend_version(), bend_version(True), FAR_AT, shared=("Markings",))


def bend_version(far=False):
    name = "RoadBend"
    g = Mesh(name + "Ground" + ("Far" if far else ""))
    c = (H, -H)
    seg = 6 if far else 12

    def arc(r):
        return [(c[0] - r * math.cos(math.pi / 2 * i / seg), c[1] + r * math.sin(math.pi / 2 * i / seg))
                for i in range(seg + 1)]
    rin, rout = H - ROAD, H + ROAD
    _fan(g, c, arc(rin - PAVE), "pavement", 0.0)
    _band(g, arc(rin - PAVE), arc(rin - KERB), "pavement", 0.0)
    _band(g, arc(rin - KERB), arc(rin), "kerb", 0.0)
    _band(g, arc(rin), arc(rin + GUTTER), "asphalt", DROP)
    _band(g, arc(rin + GUTTER), arc(rout - GUTTER), "asphalt", DROP)
    _band(g, arc(rout - GUTTER), arc(rout), "asphalt", DROP)
    _band(g, arc(rout), arc(rout + KERB), "kerb", 0.0)
    _band(g, arc(rout + KERB), arc(rout + PAVE), "pavement", 0.0)
    outer = [(-H, -H)] + arc(rout + PAVE) + [(H, H)]
    _fan(g, (-H, H), outer, "pavement", 0.0)
    _kerb_face(g, arc(rin), lambda x, z: (x - c[0], z - c[1]))
    _kerb_face(g, arc(rout), lambda x, z: (c[0] - x, c[1] - z))
    paint = Mesh(name + "Markings")
    length = H * math.pi / 2
    period = length / 3
    for k in range(3):
        s0 = period * (k + 0.5) - DASH / 2
        a0, a1 = s0 / H, (s0 + DASH) / H
        pts_in, pts_out = [], []
        for j in range(3):
            a = a0 + (a1 - a0) * j / 2
            for r, lst in ((H - LINE / 2, pts_in), (H + LINE / 2, pts_out)):
                lst.append((c[0] - r * math.cos(a), c[1] + r * math.sin(a)))
        _band(paint, pts_in, pts_out, "white", LIFT)
    return _model(name, g, paint)


# The bus bay: 16 m at full depth, 15 m tapers, 3.2 m deep on the +x side,
# in a straight two tiles long (72 m, along z from -36 to 36).
BAY, TAPER, DEPTH = 16.0, 15.0, 3.2
BAY_L = TILE


def _bay_x(z):
    a, b = BAY / 2, BAY / 2 + TAPER
    if abs(z) <= a:
        return ROAD + DEPTH
    if abs(z) >= b:
        return ROAD
    return ROAD + DEPTH * (b - abs(z)) / TAPER


def _letter(m, ch, x0, z0, cw, rh):
    """A block letter on a 3 x 5 grid, drawn long as road letters are, read by
    a driver heading +z: columns left to right along +x (cw wide), rows from
    the top (furthest along +z) down (rh long)."""
    glyphs = {
        "B": ["XX.", "X.X", "XX.", "X.X", "XX."],
        "U": ["X.X", "X.X", "X.X", "X.X", "XXX"],
        "S": ["XXX", "X..", "XXX", "..X", "XXX"],
    }
    for r, row in enumerate(glyphs[ch]):
        for col, on in enumerate(row):
            if on == "X":
                # The letters lie along the lane, read from the driver's seat:
                # the glyph's top is furthest along +z.
                z = z0 - r * rh
                x = x0 + col * cw
                _rect(m, x, z - rh, x + cw, z, "yellow")


def bus_bay():
    name = "RoadBusBay"
    g = Mesh(name + "Ground")
    zs = [-BAY_L, -(BAY / 2 + TAPER), -BAY_L / 2, -BAY / 2, BAY / 2, BAY_L / 2, BAY / 2 + TAPER, BAY_L]

    def line(d):
        return [(_bay_x(z) + d, z) for z in zs]
    edge, top, back, gutter = line(0), line(KERB), line(PAVE), line(-GUTTER)
    # Right side (+x), widened; asphalt as strips between the centre and the kerb.
    for i in range(len(zs) - 1):
        _up(g, [(0, zs[i]), (gutter[i][0], zs[i]), (gutter[i + 1][0], zs[i + 1]), (0, zs[i + 1])], "asphalt", DROP)
        _up(g, [back[i], (H, zs[i]), (H, zs[i + 1]), back[i + 1]], "pavement", 0.0)
    _band(g, gutter, edge, "asphalt", DROP)
    _band(g, edge, top, "kerb", 0.0)
    _band(g, top, back, "pavement", 0.0)
    _kerb_face(g, edge, lambda x, z: (-1, 0))
    # Left side: the plain kerb.
    zl = [-BAY_L, 0.0, BAY_L]
    _band(g, [(-ROAD, z) for z in zl], [(-ROAD + GUTTER, z) for z in zl], "asphalt", DROP)
    for i in range(2):
        _up(g, [(-ROAD + GUTTER, zl[i]), (0, zl[i]), (0, zl[i + 1]), (-ROAD + GUTTER, zl[i + 1])], "asphalt", DROP)
        _up(g, [(-H, zl[i]), (-ROAD - PAVE, zl[i]), (-ROAD - PAVE, zl[i + 1]), (-H, zl[i + 1])], "pavement", 0.0)
    _band(g, [(-ROAD, z) for z in zl], [(-ROAD - KERB, z) for z in zl], "kerb", 0.0)
    _band(g, [(-ROAD - KERB, z) for z in zl], [(-ROAD - PAVE, z) for z in zl], "pavement", 0.0)
    _kerb_face(g, [(-ROAD, z) for z in zl], lambda x, z: (1, 0))

    paint = Mesh(name + "Markings")
    _dashes_z(paint, -BAY_L, BAY_L)
    # The bay's box (yellow, 0.2 m) and its lead-in lines along the lane's edge.
    x0, x1, t = ROAD + 0.1, ROAD + DEPTH - 0.15, 0.2
    _rect(paint, x0, -BAY / 2, x1, -BAY / 2 + t, "yellow")
    _rect(paint, x0, BAY / 2 - t, x1, BAY / 2, "yellow")
    _rect(paint, x1 - t, -BAY / 2, x1, BAY / 2, "yellow")
    n = 6
    for i in range(n):   # dashed edge of the running lane along the bay and its tapers
        za = -(BAY / 2 + TAPER) + i * (BAY + 2 * TAPER) / n
        _rect(paint, ROAD - 0.1, za + 1.0, ROAD + 0.1, za + 4.0, "yellow")
    cw, rh, space = 0.2, 0.5, 0.25
    xl = (x0 + x1 - t) / 2 - (9 * cw + 2 * space) / 2
    for k, ch in enumerate("BUS"):
        _letter(paint, ch, xl + k * (3 * cw + space), 1.25, cw, rh)
    return _model(name, g, paint)


def block_plaza():
    """A whole cell of ground between roads, for buildings to stand on."""
    g = Mesh("BlockPlazaGround")
    _up(g, [(-H, -H), (H, -H), (H, H), (-H, H)], "pavement", 0.0)
    return _model("BlockPlaza", g, Mesh("none"))


def block_park():
    """A cell of lawn inside a 3 m paved border, crossed by two paths."""
    g = Mesh("BlockParkGround")
    b, p = H - 3.0, 1.5
    _band(g, [(-H, -H), (H, -H)], [(-H, -b), (H, -b)], "pavement", 0.0)
    _band(g, [(-H, b), (H, b)], [(-H, H), (H, H)], "pavement", 0.0)
    _band(g, [(-H, -b), (-H, b)], [(-b, -b), (-b, b)], "pavement", 0.0)
    _band(g, [(b, -b), (b, b)], [(H, -b), (H, b)], "pavement", 0.0)
    _band(g, [(-b, -p), (-b, p)], [(b, -p), (b, p)], "pavement", 0.0)
    for z0, z1 in ((-b, -p), (p, b)):
        _up(g, [(-p, z0), (p, z0), (p, z1), (-p, z1)], "pavement", 0.0)
        for x0, x1 in ((-b, -p), (p, b)):
            _up(g, [(x0, z0), (x1, z0), (x1, z1), (x0, z1)], "grass", 0.005)
    return _model("BlockPark", g, Mesh("none"))
