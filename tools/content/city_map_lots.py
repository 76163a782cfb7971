"""What stands beside the city's roads: rows of buildings on every street
front, corner buildings and kiosks at junctions, lamps, trees, benches, bins,
hydrants and signals on the pavements, the parks, the plaza, the hotel and
the land beyond the walls. Every choice comes from a fixed hash of the cell,
so the city is the same on every run."""
import math

from city_map_layout import BAYS, CELL, HOTEL, OPEN_FRONTS, OPPOSITE, PARKS, PLAZAS, cell_centre

HALF = CELL / 2
LINE = 6.5              # the building line, from the road's centre line
BAY_LINE = 9.7          # behind a bus bay's pavement
KERB_END = 15.5         # where a junction corner's kerb arc meets the straight kerb

# Widths and depths of the kit's buildings (docs/city.md).
KIT = {"a": ("building_a_4f", 12.0, 10.0), "b": ("building_b_6f", 15.0, 11.0),
       "c": ("building_c_8f", 18.0, 11.0), "d": ("building_d_2f", 9.0, 9.0),
       "e": ("building_e_3f", 12.0, 10.0)}
# Rows that fill a 36 m front exactly, so the façades run on across tiles.
# The centre is taller; the eight-floor block (the costliest to draw) stands
# once in a row at most.
ROWS_TALL = ["cdd", "bda", "ebd", "bad", "dcd", "dbe", "eae", "bde"]
ROWS_LOW = ["aea", "eea", "dddd", "ebd", "eae", "dbe", "eee", "deb"]
ROWS_SHALLOW = ["aaa", "aea", "eea", "dddd", "eae", "aee"]   # 10 m deep at most: behind a bay
assert all(sum(KIT[k][1] for k in r) == CELL for r in ROWS_TALL + ROWS_LOW + ROWS_SHALLOW)
CROSSINGS = {(5, 5), (8, 5), (1, 5), (4, 7), (12, 7), (9, 3)}
HEADING = {"N": 0, "E": 90, "S": 180, "W": 270}
VEC = {"N": (0, 1), "E": (1, 0), "S": (0, -1), "W": (-1, 0)}


def hsh(*args):
    """FNV-1a over the arguments' text: the same on every run and machine."""
    v = 2166136261
    for ch in repr(args).encode():
        v = ((v ^ ch) * 16777619) & 0xFFFFFFFF
    return v


def r3(v):
    return [round(float(c) + 0.0, 3) for c in v]


def obj(prefab, name, x, z, yaw=0.0, y=0.0):
    t = {"position": r3((x, y, z))}
    yaw = ((yaw + 180.0) % 360.0) - 180.0
    if abs(yaw) > 1e-9:
        t["rotation"] = [0, round(yaw, 3), 0]
    return {"prefab": "prefabs/city/" + prefab + ".json", "name": name, "transform": t}


def model(path, name, x, z, yaw=0.0):
    o = obj("x", name, x, z, yaw)
    del o["prefab"]
    o["components"] = [{"type": "Model", "fields": {"path": "models/" + path}}]
    return o


def right_of(h):
    r = math.radians(h)
    return (math.cos(r), -math.sin(r))


class Sink:
    def __init__(self):
        self.buildings, self.props, self.counts = [], [], {}

    def add(self, kind, o, building=False):
        (self.buildings if building else self.props).append(o)
        self.counts[kind] = self.counts.get(kind, 0) + 1


def front_frame(c, side):
    """Origin (the cell centre), u (from the road to the lot) and t (along the front) for a side of a cell."""
    x, z = cell_centre(*c)
    u = VEC[side]
    t = right_of(HEADING[side])
    return x, z, u, t


def at(frame, dist, along):
    x, z, u, t = frame
    return x + u[0] * dist + t[0] * along, z + u[1] * dist + t[1] * along


def building_row(sink, c, side, rows, line, length=CELL, start=None, tag=""):
    frame = front_frame(c, side)
    pick = rows[hsh("row", c, side, tag) % len(rows)]
    s = -length / 2 if start is None else start
    for k, key in enumerate(pick):
        stem, w, d = KIT[key]
        px, pz = at(frame, line + d / 2, s + w / 2)
        name = "B_%02d_%02d_%s%d%s" % (c[0], c[1], side, k, tag)
        sink.add("building", obj(stem, name, px, pz, HEADING[side]), building=True)
        s += w


def is_centre(c):
    x, z = cell_centre(*c)
    return abs(x) <= 110 and abs(z) <= 80


def street_props(sink, c, side, lamps=(-12.0, 12.0), extras=True):
    frame = front_frame(c, side)
    yaw = HEADING[side]
    base = "%02d_%02d_%s" % (c[0], c[1], side)
    for n, a in enumerate(lamps):
        px, pz = at(frame, 4.4, a)
        sink.add("lamp_post", obj("lamp_post", "Lamp_%s%d" % (base, n), px, pz, yaw))
    if not extras:
        return
    v = hsh("props", c, side)
    if v % 3 != 0:
        px, pz = at(frame, 5.0, 0.0)
        sink.add("tree", obj("tree", "Tree_" + base, px, pz, yaw))
    if v % 4 == 1:
        px, pz = at(frame, 5.9, -5.0)
        sink.add("bench", obj("bench", "Bench_" + base, px, pz, yaw))
        px, pz = at(frame, 5.9, -7.2)
        sink.add("litter_bin", obj("litter_bin", "Bin_" + base, px, pz, yaw))
    elif v % 4 == 2:
        px, pz = at(frame, 4.2, 7.0)
        sink.add("hydrant", obj("hydrant", "Hydrant_" + base, px, pz, yaw))
    elif v % 4 == 3:
        px, pz = at(frame, 5.9, 5.0)
        sink.add("litter_bin", obj("litter_bin", "Bin_" + base, px, pz, yaw))
    if (v >> 4) % 5 == 0:
        px, pz = at(frame, 5.6, -16.0)
        sink.add("bollard", obj("bollard", "Bollard_" + base, px, pz, yaw))


def open_front(sink, c, side, park):
    """A street front left open onto a park or the plaza: trees and benches on the lot."""
    frame = front_frame(c, side)
    yaw = HEADING[side]
    base = "%02d_%02d_%s" % (c[0], c[1], side)
    for n, a in enumerate((-13.5, -4.5, 4.5, 13.5)):
        px, pz = at(frame, 9.5, a)
        sink.add("tree", obj("tree", "Tree_%s%d" % (base, n), px, pz, yaw))
    for n, a in enumerate((-9.0, 9.0)):
        px, pz = at(frame, 7.2, a)
        sink.add("bench", obj("bench", "Bench_%s%d" % (base, n), px, pz, yaw))
    if park:
        for n in range(12):
            if n in (5, 6):
                continue  # the gate
            px, pz = at(frame, 17.6, -16.5 + 3.0 * n)
            sink.add("fence", obj("fence", "Fence_%s%02d" % (base, n), px, pz, yaw))
    else:
        px, pz = at(frame, 12.0, 0.0)
        sink.add("kiosk", obj("kiosk", "Kiosk_" + base, px, pz, yaw))


def corner(sink, c, sx, sz, kind_seed):
    """A junction's corner lot (sx, sz: which quadrant, ±1)."""
    x, z = cell_centre(*c)
    base = "%02d_%02d_%s%s" % (c[0], c[1], "N" if sz > 0 else "S", "E" if sx > 0 else "W")
    v = hsh("corner", c, sx, sz, kind_seed)
    # The building faces one of the two roads; a corner's lot is a 9 m square inside the pavement's arc.
    if v % 3 == 0:
        facing_x = (v >> 3) % 2 == 0
        yaw = (90 if sx > 0 else -90) if facing_x else (0 if sz > 0 else 180)
        sink.add("building", obj("building_d_2f", "B_" + base, x + sx * 13.5, z + sz * 13.5, yaw), building=True)
    elif v % 3 == 1:
        yaw = math.degrees(math.atan2(sx, sz))
        sink.add("kiosk", obj("kiosk", "Kiosk_" + base, x + sx * 12.0, z + sz * 12.0, yaw))
        sink.add("tree", obj("tree", "Tree_" + base, x + sx * 15.5, z + sz * 15.5, yaw))
    else:
        yaw = math.degrees(math.atan2(sx, sz))
        sink.add("tree", obj("tree", "Tree_" + base, x + sx * 13.0, z + sz * 13.0, yaw))
        sink.add("planter", obj("planter", "Planter_" + base, x + sx * 10.6, z + sz * 10.6, yaw))
        sink.add("bench", obj("bench", "Bench_" + base, x + sx * 15.6, z + sz * 11.0, yaw))


def signals(sink, c, arms):
    """A signal on the right of every approach, at its stop line."""
    x, z = cell_centre(*c)
    for a in arms:
        h = HEADING[OPPOSITE[a]]   # the heading of traffic arriving from that arm
        r = math.radians(h)
        f, rt = (math.sin(r), math.cos(r)), (math.cos(r), -math.sin(r))
        px = x - f[0] * 16.6 + rt[0] * 4.3
        pz = z - f[1] * 16.6 + rt[1] * 4.3
        sink.add("traffic_light", obj("traffic_light", "Signal_%02d_%02d_%s" % (c[0], c[1], a), px, pz, h))


def bend_lots(sink, c, arms):
    x, z = cell_centre(*c)
    sx = 1 if "E" in arms else -1
    sz = 1 if "N" in arms else -1
    cx, cz = x + sx * HALF, z + sz * HALF   # the corner the road turns about
    base = "%02d_%02d" % c
    sink.add("tree", obj("tree", "Tree_%s_in" % base, cx - sx * 4.5, cz - sz * 4.5, 0))
    for k, phi in enumerate((20.0, 45.0, 70.0)):
        key = "ae"[hsh("bend", c, k) % 2]
        stem, w, d = KIT[key]
        p = math.radians(phi)
        dx, dz = -sx * math.cos(p), -sz * math.sin(p)
        rad = HALF + LINE + d / 2
        yaw = math.degrees(math.atan2(dx, dz))
        sink.add("building", obj(stem, "B_%s_out%d" % (base, k), cx + dx * rad, cz + dz * rad, yaw), building=True)
        lx, lz = cx + dx * (HALF + 3.9), cz + dz * (HALF + 3.9)
        if k != 1:
            sink.add("lamp_post", obj("lamp_post", "Lamp_%s_%d" % (base, k), lx, lz, yaw))


def plaza(sink):
    for c in PLAZAS:
        x, z = cell_centre(*c)
        base = "%02d_%02d" % c
        for n, (dx, dz) in enumerate(((-9, -9), (9, -9), (-9, 9), (9, 9))):
            sink.add("tree", obj("tree", "Tree_%s_%d" % (base, n), x + dx, z + dz, 0))
            sink.add("planter", obj("planter", "Planter_%s_%d" % (base, n), x + dx * 0.5, z + dz * 1.4, 0))
        for n, dx in enumerate((-4.0, 4.0)):
            sink.add("bench", obj("bench", "Bench_%s_%d" % (base, n), x + dx, z + 3.0, 180))
        sink.add("lamp_post", obj("lamp_post", "Lamp_%s" % base, x, z - 6.0, 0))
        # The square's far side: a row of low façades looking onto it.
        building_row(sink, c, "S", ROWS_LOW, HALF, tag="p")


def park(sink):
    for c in PARKS:
        x, z = cell_centre(*c)
        base = "%02d_%02d" % c
        v = hsh("park", c)
        for n, (dx, dz) in enumerate(((-10, -10), (10, -10), (-10, 10), (10, 10), (-6, 12), (12, 5))):
            if (v >> n) % 4 == 0:
                continue
            sink.add("tree", obj("tree", "Tree_%s_%d" % (base, n), x + dx, z + dz, 0))
        sink.add("bench", obj("bench", "Bench_%s_0" % base, x + 4.5, z - 2.6, 0))
        sink.add("bench", obj("bench", "Bench_%s_1" % base, x - 4.5, z + 2.6, 180))
        sink.add("litter_bin", obj("litter_bin", "Bin_%s" % base, x + 6.5, z - 2.6, 0))


def hotel(sink, roads):
    c = HOTEL["cell"]
    assert sorted(roads[c]) == ["E", "W"], "the hotel stands on an east-west street"
    x, z = cell_centre(*c)
    frame = front_frame(c, "N")
    # The entrance area either side of the hotel: planters and bollards, a lamp each side.
    for n, a in enumerate((-14.5, 14.5)):
        px, pz = at(frame, 9.0, a)
        sink.add("planter", obj("planter", "HotelPlanter%d" % n, px, pz, 0))
        px, pz = at(frame, 13.5, a)
        sink.add("tree", obj("tree", "HotelTree%d" % n, px, pz, 0))
    for n, a in enumerate((-11.5, -7.0, 7.0, 11.5)):
        px, pz = at(frame, 6.0, a)
        sink.add("bollard", obj("bollard", "HotelBollard%d" % n, px, pz, 0))
    for n, a in enumerate((-16.0, 16.0)):
        px, pz = at(frame, 4.4, a)
        sink.add("lamp_post", obj("lamp_post", "HotelLamp%d" % n, px, pz, 0))
    return obj("hotel", "Hotel", x, z + 13.0, 0)


def fill(roads):
    sink = Sink()
    open_fronts = {(c, s) for c, s in OPEN_FRONTS}
    bay_of = {}
    for b in BAYS:
        side = {0: "E", 90: "S", 180: "W", 270: "N"}[b["heading"]]
        for c in b["cells"]:
            bay_of[c] = (b, side)
    hotel_front = (HOTEL["cell"], HOTEL["side"])
    done_bays = set()
    for c in sorted(roads, key=lambda c: (c[1], c[0])):
        arms = roads[c]
        rows = ROWS_TALL if is_centre(c) else ROWS_LOW
        if len(arms) == 2 and OPPOSITE[arms[0]] == arms[1]:
            sides = ("E", "W") if "N" in arms else ("N", "S")
            for s in sides:
                if c in bay_of and bay_of[c][1] == s:
                    b = bay_of[c][0]
                    if b["id"] in done_bays:
                        continue
                    done_bays.add(b["id"])
                    for k, bc in enumerate(b["cells"]):
                        behind = (bc[0] + VEC[s][0], bc[1] + VEC[s][1])
                        assert behind not in roads, "the buildings behind %s would stand on a road" % b["id"]
                        building_row(sink, bc, s, ROWS_SHALLOW, BAY_LINE, tag="ab"[k])
                    (x0, z0), (x1, z1) = (cell_centre(*bc) for bc in b["cells"])
                    ox, oz, u = (x0 + x1) / 2, (z0 + z1) / 2, VEC[s]
                    dx, dz = (x1 - x0) / CELL, (z1 - z0) / CELL
                    for k, e in enumerate((-30.0, 30.0)):   # past the tapers, where the kerb is straight
                        sink.add("lamp_post", obj("lamp_post", "Lamp_%s%d" % (b["id"], k), ox + dx * e + u[0] * 4.4,
                                                  oz + dz * e + u[1] * 4.4, HEADING[s]))
                    continue
                if (c, s) == hotel_front:
                    continue
                if (c, s) in open_fronts:
                    open_front(sink, c, s, park=(c, s) not in {(p, "S") for p in [(6, 5), (7, 5)]})
                    street_props(sink, c, s, extras=False)
                    continue
                building_row(sink, c, s, rows, LINE)
                street_props(sink, c, s, extras=c not in bay_of)
        elif len(arms) == 2:
            bend_lots(sink, c, arms)
        else:
            missing = [d for d in "NESW" if d not in arms]
            if missing:
                s = missing[0]
                if (c, s) in open_fronts:
                    open_front(sink, c, s, park=True)
                else:
                    building_row(sink, c, s, rows, LINE)
                street_props(sink, c, s, lamps=(0.0,), extras=False)
            for sx in (-1, 1):
                for sz in (-1, 1):
                    ex = "E" if sx > 0 else "W"
                    ez = "N" if sz > 0 else "S"
                    if ex in arms and ez in arms:
                        corner(sink, c, sx, sz, len(arms))
            signals(sink, c, arms)
    plaza(sink)
    park(sink)
    h = hotel(sink, roads)
    sink.counts["hotel"] = 1
    buildings = {"name": "CityBuildings", "children": sink.buildings}
    props = {"name": "CityProps", "children": sink.props}
    return buildings, props, h, sink.counts


def outskirts(hx, hz):
    """The land beyond the walls and a skyline of blocks on it, so the town's edge never shows the void."""
    far = 2500.0   # past any camera's far plane, so the land meets the fog, never the sky's underside
    y = -0.05
    grass = [0.49, 0.73, 0.35]
    verts = [[-far, y, -far], [far, y, -far], [far, y, far], [-far, y, far],
             [-hx, y, -hz], [hx, y, -hz], [hx, y, hz], [-hx, y, hz]]
    # Four quads between the outer square and the town's rectangle, clockwise from above.
    idx = []
    for k in range(4):
        a, b = k, (k + 1) % 4
        idx += [a, 4 + a, 4 + b, a, 4 + b, b]
    land = {"name": "Land", "components": [{"type": "MeshRenderer", "fields": {
        "meshData": {"vertices": verts, "indices": idx, "colors": [grass] * 8},
        "materials": [{"name": "CityLand"}], "castShadows": False}}]}
    skyline = []
    keys = "cbc"
    n = 0
    for side, length in (("S", 2 * hx), ("N", 2 * hx), ("W", 2 * hz), ("E", 2 * hz)):
        u = VEC[side]
        t = right_of(HEADING[side])
        depth = hz if side in "NS" else hx
        s = -length / 2 - 20
        while s < length / 2 + 20:
            key = keys[hsh("sky", side, n) % len(keys)]
            stem, w, d = KIT[key]
            gap = 14 + hsh("gap", side, n) % 18
            dist = depth + 26 + d / 2 + hsh("back", side, n) % 20
            px = u[0] * dist + t[0] * (s + w / 2)
            pz = u[1] * dist + t[1] * (s + w / 2)
            # They face the town: their fronts (-Z) look back across the wall.
            yaw = HEADING[side]
            skyline.append(model(stem + ".glb", "Skyline%03d" % n, px, pz, yaw))
            n += 1
            s += w + gap
    return {"name": "Outskirts", "children": [land, {"name": "Skyline", "children": skyline}]}
