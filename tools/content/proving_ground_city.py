"""The city quarter of Proving Ground, laid from the city kit (docs/city.md).

A grid of 13 x 14 tiles of 36 m (468 m x 504 m) north of the pad: an avenue
along x = 0 from the pad's edge to the world's north wall, a ring of streets
round the middle with a cross street through it, buildings along every
straight street, pavement props, parks and plazas between, parked cars and
people. The avenue's bus bay between z = 342 and 414 is the finish.

`city()` returns (the tiles, buildings and props for one StaticGeometry part,
the cars and people, and the counts). Parked cars and all but the first few
people stand still and go into a static part of their own as well (only those
with an Animator running are drawn one by one).
Everything comes from a fixed seed, so the scene file is the same every run.
"""
import math
import random

TILE = 36.0
NX, NZ = 13, 14                      # tiles across (x) and along (z)
X0 = -(NX // 2) * TILE               # the first column's centre: -216
Z0 = 72.0                            # the first row's centre (the pad ends at z = 50)
AVENUE = NX // 2                     # the column of x = 0
RING = (2, 10, 3, 11)                # columns and rows of the ring: i0, i1, j0, j1
CROSS = 7                            # the row of the middle cross street
BAY = (8, 9)                         # the avenue's rows holding the finish bay
LIVELY = 4                           # the first people (nearest the pad) keep their idle clips
HOTEL = (4, 7)                       # the cross street's cell whose north lot holds the hotel
RESERVED = {(4, 7, 0, 1)}            # lots kept free of the street's buildings: (i, j, nx, nz)

# Footprints (width along the street, depth) of the kit's buildings.
BUILDINGS = {"building_a_4f": (12, 10), "building_b_6f": (15, 11), "building_c_8f": (18, 11),
             "building_d_2f": (9, 9), "building_e_3f": (12, 10)}

N, S, E, W = (0, 1), (0, -1), (1, 0), (-1, 0)   # (di, dj): +z, -z, +x, -x


def centre(i, j):
    return X0 + i * TILE, Z0 + j * TILE


def yaw_facing(nx, nz):
    """The yaw that turns a kit piece's +Z to (nx, nz), so its front (-Z) faces the other way."""
    return int(round(math.degrees(math.atan2(nx, nz))))


def prefab(kind, name, x, z, yaw=0, y=0.0, **extra):
    o = {"prefab": "prefabs/city/%s.json" % kind if not kind.startswith("prefabs/") else kind + ".json",
         "name": name, "transform": {"position": [round(x, 3), y, round(z, 3)], "rotation": [0, yaw, 0]}}
    o.update(extra)
    return o


def road_cells():
    """Every road cell and the directions its arms point."""
    cells = set()
    for j in range(NZ):
        cells.add((AVENUE, j))
    i0, i1, j0, j1 = RING
    for i in range(i0, i1 + 1):
        cells.add((i, j0))
        cells.add((i, j1))
        cells.add((i, CROSS))
    for j in range(j0, j1 + 1):
        cells.add((i0, j))
        cells.add((i1, j))
    arms = {}
    for (i, j) in cells:
        a = {d for d in (N, S, E, W) if (i + d[0], j + d[1]) in cells}
        if i == AVENUE and j == 0:
            a.add(S)           # the avenue runs on to the pad
        if i == AVENUE and j == NZ - 1:
            a.add(N)           # and into the north wall
        arms[(i, j)] = a
    return arms


def road_piece(a):
    """(prefab, yaw) for a cell with arms `a` (docs/city.md's yaw table)."""
    if len(a) == 4:
        return "road_junction_x", 0
    if len(a) == 3:
        missing = ({N, S, E, W} - a).pop()
        # A T's branch points +X at 0, -Z at 90, +Z at -90 (and -X at 180).
        branch = {W: E, E: W, N: S, S: N}[missing]
        return "road_junction_t", {E: 0, S: 90, N: -90, W: 180}[branch]
    if a in ({N, S},):
        return "road_straight", 0
    if a in ({E, W},):
        return "road_straight", 90
    # Bends: arms -Z/+X at 0, +X/+Z at -90, +Z/-X at 180, -X/-Z at 90.
    return "road_bend", {frozenset({S, E}): 0, frozenset({E, N}): -90, frozenset({N, W}): 180,
                         frozenset({W, S}): 90}[frozenset(a)]


def city():
    rnd = random.Random(2026)
    statics, movers = [], []
    arms = road_cells()
    counts = {"buildings": 0, "props": 0, "cars": 0, "people": 0}

    def prop(kind, x, z, yaw=0):
        counts["props"] += 1
        statics.append(prefab(kind, "%s%d" % (kind.title().replace("_", ""), counts["props"]), x, z, yaw))

    # Road tiles. The bay takes two avenue cells: its origin is on the edge between them.
    for (i, j), a in sorted(arms.items()):
        x, z = centre(i, j)
        if i == AVENUE and j in BAY:
            if j == BAY[0]:
                statics.append(prefab("road_bus_bay", "FinishBay", x, z + TILE / 2))
            continue
        kind, yaw = road_piece(a)
        if kind == "road_straight" and i == AVENUE and j in (1, 5, 12):
            kind = "road_crossing"
        statics.append(prefab(kind, "Road_%d_%d" % (i, j), x, z, yaw))

    # Blocks: parks and plazas, trees and benches in the parks, kiosks on plazas.
    for i in range(NX):
        for j in range(NZ):
            if (i, j) in arms:
                continue
            x, z = centre(i, j)
            park = (i + 2 * j) % 3 == 0
            statics.append(prefab("block_park" if park else "block_plaza", "Block_%d_%d" % (i, j), x, z))
            near = any((i + d[0], j + d[1]) in arms for d in (N, S, E, W))
            if park and not near:
                for k in range(2):
                    prop("tree", x + rnd.uniform(-12, 12), z + rnd.uniform(-12, 12), rnd.choice((0, 90, 180, -90)))
            elif not park and not near and rnd.random() < 0.5:
                prop("kiosk", x, z, rnd.choice((0, 90, 180, -90)))
            elif not park and abs(i - AVENUE) == 1:
                # A small square by the avenue: a tree with a bench in its shade.
                tx, tz = x + rnd.uniform(-6, 6), z + rnd.uniform(-6, 6)
                prop("tree", tx, tz, rnd.choice((0, 90, 180, -90)))
                prop("bench", tx + 2.5, tz, 90)

    # Along every straight street: buildings on the lots, lamps, trees and
    # street furniture on the pavements.
    pairs = [("building_c_8f", "building_b_6f"), ("building_a_4f", "building_e_3f"), ("building_b_6f",),
             ("building_e_3f",), ("building_c_8f",), ("building_a_4f",), ("building_d_2f",), ()]
    # Off the avenue the town is lower (and lighter to draw).
    side_streets = [("building_a_4f", "building_e_3f"), ("building_e_3f",), ("building_d_2f", "building_e_3f"),
                    ("building_a_4f",), ("building_d_2f",), (), ("building_b_6f",), ("building_d_2f", "building_a_4f")]
    lamp_side = 1
    for (i, j), a in sorted(arms.items()):
        if len(a) != 2 or a not in ({N, S}, {E, W}):
            continue
        x, z = centre(i, j)
        along = (0.0, 1.0) if a == {N, S} else (1.0, 0.0)
        sides = [(along[1], -along[0]), (-along[1], along[0])]   # right and left of the street
        in_bay = i == AVENUE and j in BAY
        for s, (nx, nz) in enumerate(sides):
            # The lot on this side is free unless another road runs there.
            if (i + int(nx), j + int(nz)) in arms or (i, j, int(nx), int(nz)) in RESERVED:
                continue
            choice = pairs if i == AVENUE else side_streets
            group = choice[rnd.randrange(len(choice))]
            if not group:     # an open lot: a few planters and a tree behind the pavement
                prop("planter", x + nx * 9 - along[0] * 6, z + nz * 9 - along[1] * 6, yaw_facing(nx, nz))
                prop("tree", x + nx * 11 + along[0] * 5, z + nz * 11 + along[1] * 5, 0)
            widths = [BUILDINGS[b][0] for b in group]
            gap = (34 - sum(widths)) / (len(group) + 1)
            t = -17 + gap
            yaw = yaw_facing(nx, nz)
            for b in group:
                w, d = BUILDINGS[b]
                off = t + w / 2
                t += w + gap
                if in_bay and nx > 0:
                    continue      # the shelter stands behind the bay
                bx = x + nx * (6.5 + d / 2) + along[0] * off
                bz = z + nz * (6.5 + d / 2) + along[1] * off
                counts["buildings"] += 1
                statics.append(prefab(b, "Building%d" % counts["buildings"], bx, bz, yaw))
            # Pavement: a lamp by the kerb on alternate sides, a tree and a bench or bin.
            if in_bay and nx > 0:
                continue
            py = yaw_facing(nx, nz)  # props face the road, as the buildings do
            if (s == 0) == (lamp_side > 0):
                prop("lamp_post", x + nx * 4.3 - along[0] * 9, z + nz * 4.3 - along[1] * 9, py)
                prop("lamp_post", x + nx * 4.3 + along[0] * 9, z + nz * 4.3 + along[1] * 9, py)
            if not group or rnd.random() < 0.4:
                prop("tree", x + nx * 5.4 + along[0] * 2, z + nz * 5.4 + along[1] * 2, py)
            if rnd.random() < 0.5:
                extra = rnd.choice(("bench", "litter_bin", "planter", "hydrant", "bollard"))
                prop(extra, x + nx * 5.6 - along[0] * 4, z + nz * 5.6 - along[1] * 4, py)
        lamp_side = -lamp_side

    # Junctions: a signal by each arm, on the pavement before the stop line,
    # facing the traffic that arrives.
    for (i, j), a in sorted(arms.items()):
        if len(a) < 3:
            continue
        x, z = centre(i, j)
        for d in a:
            # Traffic arriving from arm d drives in -d; its right-hand kerb is at
            # the right of -d: (-d.z, +d.x) in (x, z).
            rx, rz = -d[1], d[0]
            prop("traffic_light", x + d[0] * 16 + rx * 4.4, z + d[1] * 16 + rz * 4.4, yaw_facing(-d[0], -d[1]))

    # Fences along the parks on the quarter's south edge, facing the pad.
    for i in range(NX):
        if (i, 0) in arms or i % 3:
            continue
        x, z = centre(i, 0)
        for k in range(-5, 6):
            prop("fence", x + k * 3, z - 16.5, 180)

    # The hotel on the cross street, west of the avenue, facing north.
    hx, hz = centre(*HOTEL)
    statics.append(prefab("hotel", "Hotel", hx, hz + 13, 0))

    # Parked cars along the ring and the cross street (never on the avenue),
    # at the kerb of the lane they would drive in; their wheels stand still.
    cars = ["car_hatchback", "car_sedan", "car_taxi", "police_car"]
    spots = [(3, RING[2]), (5, RING[2]), (8, RING[2]), (4, RING[3]), (9, RING[3]), (3, CROSS), (8, CROSS),
             (RING[0], 5), (RING[0], 9), (RING[1], 4), (RING[1], 6), (RING[1], 10)]
    for k, (i, j) in enumerate(spots):
        x, z = centre(i, j)
        a = arms[(i, j)]
        heading = (1, 0) if a == {E, W} else (0, 1)
        if k % 2:
            heading = (-heading[0], -heading[1])
        right = (heading[1], -heading[0])
        kind = cars[k % 4]
        counts["cars"] += 1
        name = "ParkedCar%d" % counts["cars"]
        off = rnd.uniform(-8, 8)
        o = prefab("prefabs/" + kind, name, x + right[0] * 2.2 + heading[0] * off, z + right[1] * 2.2 + heading[1] * off,
                   yaw_facing(*heading), y=-0.15,
                   overrides=[{"path": "", "component": "wheelrotation", "enabled": False}])
        movers.append(o)

    # People on the pavements and plazas, standing about.
    people = ["person_woman", "person_man", "person_elderly", "person_driver", "person_valet", "person_policeman"]
    where = []
    for (i, j) in [(AVENUE, 1), (AVENUE, 2), (AVENUE, 5), (AVENUE, 6), (AVENUE, 10), (4, RING[2]), (8, RING[3]),
                   (3, CROSS), (9, CROSS), (RING[0], 8), (RING[1], 5)]:
        x, z = centre(i, j)
        a = arms[(i, j)]
        along = (0, 1) if a == {N, S} else (1, 0)
        side = -1 if (i + j) % 2 else 1
        n = (along[1] * side, -along[0] * side)
        where.append((x + n[0] * 5.2 + along[0] * rnd.uniform(-12, 12), z + n[1] * 5.2 + along[1] * rnd.uniform(-12, 12),
                      yaw_facing(-n[0], -n[1]) + rnd.choice((-30, 0, 30))))
    where.append((hx - 9, hz + 5.6, 180))   # by the hotel's valet stand
    for k, (x, z, yaw) in enumerate(where):
        counts["people"] += 1
        o = prefab("prefabs/" + people[k % len(people)], "Person%d" % counts["people"], x, z, yaw)
        if k >= LIVELY:
            # Further up the street they stand still, so they merge into the
            # static cells (their Animator off).
            o["overrides"] = [{"path": "", "component": "Animator", "enabled": False}]
        movers.append(o)

    # The pad's sides: rows of trees with lamps, benches and planters between,
    # so the start looks out over a tended square rather than a bare slab.
    for side in (-1, 1):
        x = side * 55
        face = -90 if side < 0 else 90   # fronts (-Z) towards the pad
        for k, z in enumerate(range(-45, 50, 10)):
            prop("tree", x + side * rnd.uniform(0, 2), z + rnd.uniform(-1.5, 1.5), rnd.choice((0, 90, 180, -90)))
            kind = ("lamp_post", "bench", "planter", "lamp_post", "litter_bin")[k % 5]
            prop(kind, x - side * 2.5, z + 5, face)
    for k, (x, z) in enumerate(((-56, -20), (-57, 18), (58, 2))):
        counts["people"] += 1
        movers.append(prefab("prefabs/" + ("person_elderly", "person_man", "person_woman")[k], "Person%d" % counts["people"],
                             x, z, 90 if x < 0 else -90,
                             overrides=[{"path": "", "component": "Animator", "enabled": k == 0}]))
    return statics, movers, counts


def finish_position():
    """The finish bay's origin (x, z): the middle of the bay box."""
    x, z = centre(AVENUE, BAY[0])
    return x, z + TILE / 2


def bounds():
    """The city's outer edges: x0, x1, z0, z1."""
    return X0 - TILE / 2, X0 + (NX - 0.5) * TILE, Z0 - TILE / 2, Z0 + (NZ - 0.5) * TILE
