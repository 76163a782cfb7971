"""Routes through the city's lane graph (content/data/city_roads.json): the
shortest way between nodes, through bays (into the bay and out again), and
the points a bus follows."""
import heapq
import math

import bus_levels_scene as S

LANE_TO_BAY = 3.35  # from the lane's centre line to a bay's (5.1 - 1.75 m)


class CityRoads:
    def __init__(self, data):
        self.data = data
        self.nodes = {n["id"]: n for n in data["nodes"]}
        self.lanes = {l["id"]: l for l in data["lanes"]}
        self.out = {}
        for l in data["lanes"]:
            self.out.setdefault(l["from"], []).append(l)
        for v in self.out.values():
            v.sort(key=lambda l: l["id"])
        self.stops = {s["id"]: s for s in data["stops"]}

    def shortest(self, a, b, avoid=()):
        """Lanes from node a to node b, fewest metres; ties broken by lane ids, so the answer never varies."""
        if a == b:
            return []
        best = {a: 0.0}
        prev = {}
        heap = [(0.0, a)]
        while heap:
            d, n = heapq.heappop(heap)
            if n == b:
                break
            if d > best.get(n, 1e18):
                continue
            for l in self.out.get(n, []):
                if l["id"] in avoid:
                    continue
                nd = d + l["length"]
                if nd < best.get(l["to"], 1e18) - 1e-9:
                    best[l["to"]] = nd
                    prev[l["to"]] = l
                    heapq.heappush(heap, (nd, l["to"]))
        if b not in prev:
            raise ValueError("no way from node %d to node %d" % (a, b))
        lanes = []
        n = b
        while n != a:
            lanes.append(prev[n])
            n = prev[n]["from"]
        return lanes[::-1]

    def bay_lanes(self, stop_id):
        """The bay's two lanes: the arrival lane through its first cell and the straight on to the exit node."""
        s = self.stops[stop_id]
        first = self.lanes[s["lane"]]
        second = [l for l in self.out[first["to"]] if l["to"] == s["exitNode"] and l["turn"] == "straight"]
        if len(second) != 1:
            raise ValueError("%s: no straight lane from node %d to its exit node %d" % (stop_id, first["to"], s["exitNode"]))
        return first, second[0]


def heading_vec(h):
    a = math.radians(h)
    return math.sin(a), math.cos(a)


def bay_points(stop, final):
    """Into the bay from the lane, through the bay's centre and (for a pick-up) out to the lane again."""
    p = stop["position"]
    h = stop["heading"]
    pts = []
    shape = [(-LANE_TO_BAY, -36), (-LANE_TO_BAY, -29), (-LANE_TO_BAY, -23), (-0.2, -8), (0, 0)]
    shape += [(0, 12)] if final else [(-0.2, 8), (-LANE_TO_BAY, 23), (-LANE_TO_BAY, 36)]
    for (x, z) in shape:
        w = S.local_to_world(p, h, (x, 0, z))
        pts.append((round(w[0], 2), round(w[2], 2), ("final" if final else "bay") if (x, z) == (0, 0) else ""))
    return pts


def lane_points(lanes):
    pts = []
    for l in lanes:
        for q in l["points"]:
            pt = (round(q[0], 2), round(q[2], 2), "")
            if not pts or (abs(pts[-1][0] - pt[0]) > 0.01 or abs(pts[-1][1] - pt[1]) > 0.01):
                pts.append(pt)
    return pts


def plan(roads, start_lane, legs):
    """A route from the middle of `start_lane` through `legs`: ("via", node), ("bay", stop id) or
    ("final", stop id). Returns the points, the start pose (position, heading) and the middles of
    the straight lanes driven (x, y, z, heading, metres along the route) where checkpoints may stand."""
    lane = roads.lanes[start_lane]
    if lane["turn"] != "straight":
        raise ValueError("a level starts on a straight lane, not lane %d" % start_lane)
    k = len(lane["points"]) // 2
    mid = lane["points"][k]
    nxt = lane["points"][k + 1]
    heading = round(math.degrees(math.atan2(nxt[0] - mid[0], nxt[2] - mid[2])), 2) % 360
    pts = [(round(mid[0], 2), round(mid[2], 2), "")]
    driven = []
    at = lane["to"]
    pts += lane_points([lane])[k + 1:]

    def drive(lanes):
        for l in lanes:
            base = length(pts)
            new = lane_points([l])[1:]
            if l["turn"] == "straight":
                m = l["points"][len(l["points"]) // 2]
                n = l["points"][-1]
                h = math.degrees(math.atan2(n[0] - m[0], n[2] - m[2])) % 360
                driven.append((m[0], m[1], m[2], round(h, 2), base + math.hypot(m[0] - pts[-1][0], m[2] - pts[-1][1])))
            pts.extend(new)

    for kind, what in legs:
        if kind == "via":
            if at != what:
                drive(roads.shortest(at, what))
            at = what
            continue
        stop = roads.stops[what]
        first, second = roads.bay_lanes(what)
        if at != first["from"]:
            drive(roads.shortest(at, first["from"]))
        pts.extend(bay_points(stop, kind == "final")[1:])
        at = second["to"]
    return pts, (mid[0], mid[1], mid[2]), heading, driven


def length(pts):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(pts, pts[1:]))


def start_before(roads, node, metres):
    """The straight lane whose middle is nearest `metres` of driving before `node` (ties: lowest id)."""
    best = None
    for l in sorted(roads.lanes.values(), key=lambda l: l["id"]):
        if l["turn"] != "straight":
            continue
        try:
            d = sum(x["length"] for x in roads.shortest(l["to"], node)) + l["length"] / 2 if l["to"] != node else l["length"] / 2
        except ValueError:
            continue
        score = abs(d - metres)
        if best is None or score < best[0] - 1e-6:
            best = (score, l["id"])
    return best[1]


def pick_checkpoints(driven, count, total, keep_clear=70):
    """`count` straight-lane middles spread evenly along the route, none within `keep_clear` metres
    of its start or end (the final bay)."""
    spots = [d for d in driven if keep_clear <= d[4] <= total - keep_clear]
    chosen = []
    for k in range(count):
        want = keep_clear + (total - 2 * keep_clear) * (k + 0.5) / count
        free = [d for d in spots if d not in chosen and all(abs(d[4] - c[4]) > 40 for c in chosen)]
        if not free:
            raise ValueError("no room for checkpoint %d" % (k + 1))
        chosen.append(min(free, key=lambda d: (abs(d[4] - want), d[4])))
    return sorted(chosen, key=lambda d: d[4])
