"""The city's route data (content/data/city_roads.json, described in
docs/city.md): lane nodes where a lane crosses from one tile into the next,
lanes through each tile (straight on, right and left turns drawn on the
lane's centre line), the bus stops, the hotel's drop-off and closed loops for
traffic. Traffic keeps right: a lane runs 1.75 m to the right of the centre
line; right turns at junctions follow the kerb's 12 m corner 1.75 m out,
bends the tile's own arc."""
import math

from city_map_layout import BAYS, CELL, DIRS, GRID, HOTEL, ORIGIN, OPPOSITE, cell_centre

ROAD_Y = -0.15
LANE = 1.75
HALF = CELL / 2
KERB_R = 12.0           # the kerb's radius at a junction corner
KERB_END = 3.5 + KERB_R  # where that arc meets the straight kerb, from the tile centre
HEADING = {"N": 0, "E": 90, "S": 180, "W": 270}
SIDE_OF = {0: "N", 90: "E", 180: "S", 270: "W"}


def fwd(h):
    r = math.radians(h)
    return (math.sin(r), math.cos(r))


def right(h):
    r = math.radians(h)
    return (math.cos(r), -math.sin(r))


def rnd(v, n=3):
    return round(float(v) + 0.0, n)


def pt(x, z, y=ROAD_Y):
    return [rnd(x), rnd(y), rnd(z)]


def neighbour(c, d):
    di, dj = DIRS[d]
    return (c[0] + di, c[1] + dj)


def arc(cx, cz, r, a0, a1, steps):
    """Points on a circle about (cx, cz) from angle a0 to a1 (radians, from +X towards +Z)."""
    return [(cx + r * math.cos(a0 + (a1 - a0) * k / steps), cz + r * math.sin(a0 + (a1 - a0) * k / steps))
            for k in range(steps + 1)]


def turn_points(centre, h0, h1, kind, bend):
    """The lane from the tile's entry edge (heading h0) to its exit (heading h1)."""
    x, z = centre
    f0, r0 = fwd(h0), right(h0)
    f1 = fwd(h1)
    p0 = (x - HALF * f0[0] + LANE * r0[0], z - HALF * f0[1] + LANE * r0[1])
    r1 = right(h1)
    p1 = (x + HALF * f1[0] + LANE * r1[0], z + HALF * f1[1] + LANE * r1[1])
    if kind == "straight":
        return [p0, (x + LANE * r0[0], z + LANE * r0[1]), p1]
    s = 1 if kind == "right" else -1
    if kind == "right" and not bend:
        # About the kerb's corner, 1.75 m out: straight to the arc, round it, straight off.
        c = (x - KERB_END * f0[0] + s * KERB_END * r0[0], z - KERB_END * f0[1] + s * KERB_END * r0[1])
        rad = KERB_END - LANE
    else:
        c = (x - HALF * f0[0] + s * HALF * r0[0], z - HALF * f0[1] + s * HALF * r0[1])
        rad = HALF + (-LANE if kind == "right" else LANE)
    # Where the circle leaves the entry line and meets the exit line.
    e0 = (c[0] - s * rad * r0[0], c[1] - s * rad * r0[1])
    e1 = (c[0] - s * rad * r1[0], c[1] - s * rad * r1[1])
    a0 = math.atan2(e0[1] - c[1], e0[0] - c[0])
    a1 = math.atan2(e1[1] - c[1], e1[0] - c[0])
    a1 = a0 + math.atan2(math.sin(a1 - a0), math.cos(a1 - a0))
    pts = arc(c[0], c[1], rad, a0, a1, 6)
    out = [p0] if math.dist(p0, pts[0]) > 0.01 else []
    out += pts
    if math.dist(p1, pts[-1]) > 0.01:
        out.append(p1)
    return out


def turn_kind(h0, h1):
    d = (h1 - h0) % 360
    return {0: "straight", 90: "right", 270: "left"}[d]


def length(points):
    return sum(math.dist(points[k], points[k + 1]) for k in range(len(points) - 1))


def build_graph(roads):
    nodes, node_of = [], {}
    for c in sorted(roads, key=lambda c: (c[1], c[0])):
        for d in roads[c]:
            n = neighbour(c, d)
            x, z = cell_centre(*c)
            h = HEADING[d]
            f, r = fwd(h), right(h)
            p = (x + HALF * f[0] + LANE * r[0], z + HALF * f[1] + LANE * r[1])
            node_of[(c, n)] = len(nodes)
            nodes.append({"id": len(nodes), "position": pt(*p), "heading": h,
                          "from": list(c), "to": list(n)})
    lanes, lanes_from = [], {}
    for c in sorted(roads, key=lambda c: (c[1], c[0])):
        arms = roads[c]
        bend = len(arms) == 2 and OPPOSITE[arms[0]] != arms[1]
        for a in arms:
            h0 = HEADING[OPPOSITE[a]]
            for b in arms:
                if b == a:
                    continue
                h1 = HEADING[b]
                kind = turn_kind(h0, h1)
                pts = turn_points(cell_centre(*c), h0, h1, kind, bend)
                src, dst = node_of[(neighbour(c, a), c)], node_of[(c, neighbour(c, b))]
                lane = {"id": len(lanes), "from": src, "to": dst, "cell": list(c), "turn": kind,
                        "length": rnd(length(pts), 2), "points": [pt(*p) for p in pts]}
                lanes_from.setdefault(src, []).append(len(lanes))
                lanes.append(lane)
    return nodes, node_of, lanes, lanes_from


def walk(start, prefer, lanes, lanes_from):
    """Follows lanes from a node, turning by preference, until it comes round; the cycle it closes."""
    seen, order, n = {}, [], start
    while n not in seen:
        seen[n] = len(order)
        options = {lanes[k]["turn"]: k for k in lanes_from[n]}
        k = next(options[t] for t in prefer if t in options)
        order.append(k)
        n = lanes[k]["to"]
    return order[seen[n]:]


# Traffic loops: a start (from cell, to cell) and the order of turns the cars prefer.
LOOPS = [
    ("Ring", (3, 0), (2, 0), ("left", "straight", "right"), 4),
    ("SouthBlock", (4, 1), (4, 2), ("right", "straight", "left"), 3),
    ("HotelBlock", (10, 7), (11, 7), ("left", "straight", "right"), 3),
    ("WestPark", (0, 6), (0, 7), ("right", "straight", "left"), 2),
    ("EastRing", (12, 1), (12, 2), ("right", "straight", "left"), 2),
    ("Jog", (6, 6), (6, 7), ("right", "straight", "left"), 2),
]


def loops_and_starts(node_of, lanes, lanes_from):
    loops, starts = [], []
    for name, a, b, prefer, cars in LOOPS:
        ks = walk(node_of[(a, b)], prefer, lanes, lanes_from)
        points, centres = [], []
        for k in ks:
            lp = lanes[k]["points"]
            for m, p in enumerate(lp[:-1]):
                if lanes[k]["turn"] == "straight" and m == 1:
                    centres.append((len(points), lanes[k]))
                points.append(p)
        total = sum(lanes[k]["length"] for k in ks)
        loops.append({"id": name, "lanes": ks, "length": rnd(total, 1), "points": points})
        # Cars start at tile centres of straight lanes, spread round the loop,
        # never two within 30 m of each other (loops share lanes).
        for s in range(cars):
            want = int(len(centres) * (s + 0.5) / cars)
            for off in range(len(centres)):
                idx, lane = centres[(want + off) % len(centres)]
                p = points[idx]
                if all(math.dist(p, q["position"]) > 30 for q in starts):
                    h = lanes[lane["id"]]["points"]
                    hd = math.degrees(math.atan2(h[-1][0] - h[0][0], h[-1][2] - h[0][2])) % 360
                    starts.append({"loop": len(loops) - 1, "point": idx, "position": p, "heading": rnd(hd, 1)})
                    break
    return loops, starts


def through_lane(c, h, node_of, lanes, lanes_from):
    prev = neighbour(c, OPPOSITE[SIDE_OF[h]])
    src = node_of[(prev, c)]
    for k in lanes_from[src]:
        if lanes[k]["turn"] == "straight":
            return src, k
    raise SystemExit("city_map: no straight lane through %s heading %d" % (c, h))


def stops(node_of, lanes, lanes_from, roads):
    out = []
    for b in BAYS:
        c0, c1 = b["cells"]
        h = b["heading"]
        for c in (c0, c1):
            if sorted(roads[c]) != sorted(SIDE_OF[h] + OPPOSITE[SIDE_OF[h]]):
                raise SystemExit("city_map: bay %s lies on %s, which is not a straight cell" % (b["id"], c))
        (x0, z0), (x1, z1) = cell_centre(*c0), cell_centre(*c1)
        ox, oz = (x0 + x1) / 2, (z0 + z1) / 2
        r = right(h)
        node, lane = through_lane(c0, h, node_of, lanes, lanes_from)
        exit_node = node_of[(c1, neighbour(c1, SIDE_OF[h]))]
        out.append({"id": b["id"], "path": "Static/Roads/Tiles/" + b["id"],
                    "position": pt(ox + 5.1 * r[0], oz + 5.1 * r[1]), "heading": h,
                    "boardingPoint": pt(ox + 7.3 * r[0], oz + 7.3 * r[1], 0.0),
                    "shelter": pt(ox + 8.6 * r[0], oz + 8.6 * r[1], 0.0),
                    "approachNode": node, "lane": lane, "exitNode": exit_node,
                    "cells": [list(c0), list(c1)]})
    return out


def hotel_record(node_of, lanes, lanes_from):
    c = HOTEL["cell"]
    x, z = cell_centre(*c)
    h = 270  # the hotel is on the north side: westbound traffic has it on its right
    node, lane = through_lane(c, h, node_of, lanes, lanes_from)
    return {"path": "Hotel", "position": pt(x, z + 13.0, 0.0), "heading": 180,
            "dropOff": pt(x, z + 1.75), "dropOffHeading": h,
            "valet": pt(x + 4.4, z + 13.0 - 7.8, 0.0), "approachNode": node, "lane": lane}


def route_data(roads):
    nodes, node_of, lanes, lanes_from = build_graph(roads)
    loops, starts = loops_and_starts(node_of, lanes, lanes_from)
    junctions = sum(1 for a in roads.values() if len(a) >= 3)
    summary = {"roadCells": len(roads), "roadLength": rnd(len(roads) * CELL, 0),
               "junctions": junctions,
               "junctionsT": sum(1 for a in roads.values() if len(a) == 3),
               "junctionsX": sum(1 for a in roads.values() if len(a) == 4),
               "bends": sum(1 for a in roads.values() if len(a) == 2 and OPPOSITE[a[0]] != a[1])}
    return {
        "format": "skarrowdelve city roads 1",
        "units": "metres, y up; headings in degrees clockwise from +Z seen from above (90 is +X)",
        "grid": {"cellSize": CELL, "cells": list(GRID), "originCell": list(ORIGIN),
                 "extent": [rnd(-GRID[0] * CELL / 2), rnd(-GRID[1] * CELL / 2), rnd(GRID[0] * CELL / 2),
                            rnd(GRID[1] * CELL / 2)]},
        "summary": summary,
        "nodes": nodes,
        "lanes": lanes,
        "stops": stops(node_of, lanes, lanes_from, roads),
        "hotel": hotel_record(node_of, lanes, lanes_from),
        "loops": loops,
        "carStarts": starts,
    }
