#!/usr/bin/env python3
"""Writes the bus levels "Level11" to "Level16" (content/scenes/level11.json ...)
on the city, and the routes their scripted players drive
(tools/bots/routes/bus_route_data.h), from the city's road data.

Each scene holds the city as one prefab and adds the level: the buses and
the roster, the driving camera, the stops or the checkpoint chain, the
screens and the level controller. Output is byte-stable: run it again after
changing it, the city's data or the people kit:

    /usr/bin/python3 tools/content/bus_levels.py          # writes the files
    /usr/bin/python3 tools/content/bus_levels.py --check  # exit 1 if a file differs
    /usr/bin/python3 tools/content/bus_levels.py --dev DIR  # a small test town instead of the city
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_levels_scene as S  # noqa: E402
import bus_levels_skeleton as K  # noqa: E402
import city_traffic as CT  # noqa: E402
import bus_levels_ui as ui  # noqa: E402


class Level:
    def __init__(self, number, title, text, kind, level_time, stars, route, stops=(), checkpoints=(), trial_time=0, people=()):
        self.number = number          # 11 ... 16: the scene "Level11" read with "CurrentLevel" 11
        self.title, self.text, self.kind = title, text, kind
        self.level_time, self.stars = level_time, stars
        self.route = route            # [(x, z, stop)], stop "" / "bay" / "final"
        self.stops = list(stops)      # [S.Stop] pick-up first, final last
        self.checkpoints = list(checkpoints)  # [(x, y, z, yaw, width)]
        self.trial_time = trial_time
        self.people = list(people) or [["man", "woman"], ["elderly"]]


def level_scene(level, city_objects, start, start_yaw, lighting_objects, traffic=None):
    """`traffic`: [(points, speed, stoppable)], the cars (city_traffic), or None for none."""
    mats = S.Materials()
    has_pickup = level.kind == "passenger"
    final_stop = level.stops[-1]
    cam_children = [S.time_trial_clock(level.trial_time)] if level.kind == "trial" else None
    objs = K.opening_objects(start, start_yaw, city_objects, fit_for_traffic if traffic is not None else None,
                             lighting_objects, cam_children)
    objs.append({"name": "BusDoor", "components": [{"type": "BusDoor"}]})
    if traffic is not None:
        objs += CT.objects(traffic)

    final_fields = {"parkingImage": "Canvas/Hud/FinalBar", "MainCamera": "Main Camera",
                    "ParkingCamera": "FinalParkingCamera", "Buses": [None] * 5,
                    "Characters": "FinalPosition/Characters"}
    if has_pickup:
        pick = level.stops[0]
        pick_fields = {"parkingImage": "Canvas/Hud/ParkingBar", "MainCamera": "Main Camera",
                       "ParkingCamera": "ParkingCamera", "Buses": [None] * 5,
                       "OpenGateButton": "Canvas/Hud/DoorButton", "FinalPosition": "FinalPosition"}
        bay, end, cam = S.stop_objects(mats, pick, "ParkingPosition", False, "ParkingCamera", level.people[0], pick_fields)
        objs += [bay, end, cam]
        fbay, fend, fcam = S.stop_objects(mats, final_stop, "FinalPosition", True, "FinalParkingCamera", level.people[1],
                                          final_fields, active=False)
        objs += [fbay, fend, fcam]
        door = [ui.bind("ParkingPosition", "ParkingPositionScript", "DoorOpenButtonClicked"),
                ui.bind("BusDoor", "BusDoor", "OpenDoor")]
    else:
        final_fields["Characters"] = "checkpoints/FinalPosition/Characters"
        fbay, fend, fcam = S.stop_objects(mats, final_stop, "FinalPosition", True, "FinalParkingCamera", level.people[1],
                                          final_fields, active=False)
        chain = [S.checkpoint(mats, "Checkpoint%d" % (i + 1), (c[0], c[1], c[2]), c[3], i == 0, c[4])
                 for i, c in enumerate(level.checkpoints)]
        objs.append({"name": "checkpoints", "children": chain + [fbay]})
        objs += [fend, fcam]
        door = None
    physics = {"ignoreLayerCollisions": CT.ignored_layers() if traffic is not None else [[S.PASSENGER_LAYER, 0]]}
    return K.closing(objs, mats, level.number, level.title, level.text, level.level_time, level.stars, physics, door)


def fit_for_traffic(cars):
    """Each bus with what the traffic needs of it (city_traffic.fit_bus)."""
    for n, bus in enumerate(cars["children"], start=1):
        CT.fit_bus(bus, n)
    return cars


def route_header(levels):
    out = K.header_start(["// Written by tools/content/bus_levels.py from the city's road data; do not edit.",
                          "// The routes the scripted players drive in the bus levels: points on the",
                          "// ground (x, z), bays by their centre."], "sktools::busroutes")
    for lv in levels:
        K.route_table(out, "kLevel%d" % lv.number, lv.route)
    out.append("struct LevelRoute {")
    out.append("    const char* scene;")
    out.append("    int level;  // \"CurrentLevel\" as the level selection leaves it")
    out.append("    const RoutePoint* points;")
    out.append("    size_t count;")
    out.append("};")
    out.append("")
    out.append("inline const LevelRoute kRoutes[] = {")
    for lv in levels:
        out.append("    {\"Level%d\", %d, kLevel%d, sizeof kLevel%d / sizeof kLevel%d[0]}," % ((lv.number,) * 5))
    out.append("};")
    out.append("")
    out.append("}  // namespace sktools::busroutes")
    return "\n".join(out) + "\n"


# ---- the small town for trying the driver out (--dev) --------------------------------------

def dev_town():
    T = "prefabs/city/"
    tiles = []
    def tile(name, kind, x, z, yaw=0):
        tiles.append({"prefab": T + kind + ".json", "name": name, "transform": {"position": [x, 0, z], "rotation": [0, yaw, 0]}})
    for i, z in enumerate((0, 36, 72)):
        tile("S%d" % i, "road_straight", 0, z)
    tile("Bay1", "road_bus_bay", 0, 126)
    tile("S3", "road_straight", 0, 180)
    tile("Bend", "road_bend", 0, 216)
    for i, x in enumerate((36, 72)):
        tile("E%d" % i, "road_straight", x, 216, 90)
    tile("Bay2", "road_bus_bay", 126, 216, 90)
    tile("E2", "road_straight", 180, 216, 90)
    tile("E3", "road_straight", 216, 216, 90)
    route = [(1.75, 8, "")]
    route += bay_pass((0, 126), 0)
    route += [(1.75 + 16.25 - 16.25 * math.cos(math.radians(a)), 198 + 16.25 * math.sin(math.radians(a)), "") for a in range(0, 91, 10)]
    route += bay_pass((126, 216), 90, final=True)
    route += [(220, 214.25, "")]
    pick = bay_stop((0, 126), 0, (3.0, 16))
    final = bay_stop((126, 216), 90, (3.0, 16))
    lv = Level(99, "Objective", "Pick the passenger up at the stop and drop them at the next one.", "passenger",
               240, (100, 50, 1), route, [pick, final])
    light = [{"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light", "fields": {"intensity": 1.0}}]}]
    return lv, tiles, (1.75, 0, 8), 0, light


# The bay tile (road_bus_bay): origin on the edge between its two cells, the
# bay on the +x side; the lane's centre 1.75 m from the road's, the bay's 5.1 m.
LANE = 1.75
BAY_X = 5.1
TAPER = 15


def bay_pass(origin, yaw, final=False):
    """Route points into the bay of a bay tile at `origin` (yaw), through its centre and out again."""
    pts = []
    for (x, z) in ((LANE, -8 - TAPER - 6), (LANE, -8 - TAPER), (BAY_X - 0.2, -8), (BAY_X, 0), (BAY_X - 0.2, 8), (LANE, 8 + TAPER)):
        w = S.local_to_world((origin[0], 0, origin[1]), yaw, (x, 0, z))
        pts.append((round(w[0], 2), round(w[2], 2), ("final" if final else "bay") if (x, z) == (BAY_X, 0) else ""))
    if final:
        pts = pts[:4]
        w = S.local_to_world((origin[0], 0, origin[1]), yaw, (BAY_X, 0, 12))
        pts.append((round(w[0], 2), round(w[2], 2), ""))
    return pts


def bay_stop(origin, yaw, trigger):
    c = S.local_to_world((origin[0], 0, origin[1]), yaw, (BAY_X, 0, 0))
    return S.Stop((c[0], -0.15, c[2]), yaw, trigger, (2.2, 0))


def write_dev(out_dir):
    lv, tiles, start, yaw, light = dev_town()
    scene = level_scene(lv, tiles, start, yaw, light)
    os.makedirs(os.path.join(out_dir, "scenes"), exist_ok=True)
    with open(os.path.join(out_dir, "scenes", "bus_dev.json"), "w") as f:
        f.write(K.dump(scene))
    with open(os.path.join(out_dir, "bus_dev_route.h"), "w") as f:
        f.write(route_header([lv]))
    print("route length %.0f m" % K.polyline_length([(x, z) for x, z, _ in lv.route]))


# ---- the six levels on the city ---------------------------------------------------------------

SHELTER = (2.2, 0)  # the bay tile's boarding point, from the bay's centre (right of the bus)

# Bays get tighter as the levels go on: the trigger volume's width (how far
# into the bay the bus must pull over, from the bay's centre line) and length.
PASSENGER_LEVELS = [
    # number, pick-up, final, metres driven before the pick-up, trigger, people (pick-up, final), title, text
    (11, "Bay8", "Bay5", 330, (3.0, 16), (["woman", "man"], ["man"]),
     "First run", "Pull into the bay at the stop ahead, open the door for the passenger, then take them to the stop on the north side of town."),
    (12, "Bay3", "Bay1", 450, (2.6, 12), (["man", "elderly"], ["elderly"]),
     "Across the middle", "Pick the passenger up at the stop on the east street and drop them at the stop in the south-west."),
    (13, "Bay5", "Bay2", 400, (2.2, 9), (["elderly", "woman"], ["woman"]),
     "North to west", "A passenger waits on the north ring road. Bring them to the stop by the west park. Pull right into the bays."),
    (14, "Bay7", "Bay6", 900, (1.8, 6), (["woman", "elderly", "man"], ["woman"]),
     "Across the city", "Collect the passenger on the west ring road and drive them right across the city to the east side. The bays are tight: park deep in them."),
]
TRIAL_LEVELS = [
    # number, via nodes, final, metres before the first via, checkpoints, people at the final stop, title, text
    (15, [175], "Bay1", 350, 8, ["man"],
     "Checkpoint run", "Drive through every checkpoint before the clock runs out: each one adds 15 seconds. Finish at the bus stop."),
    (16, [186, 216], "Bay4", 250, 10, ["elderly"],
     "Grand tour", "Ten checkpoints round the city, 15 seconds for each. Finish in the bay on the south ring road."),
]
# The clocks (seconds) and the star thresholds (least time left for 3, 2 and 1
# stars): star1 at most 80 % of what the scripted player keeps with the
# slowest bus, star2 half of that, star3 1 s.
# The passenger levels give about 1.5 times the scripted player's time with
# the slowest bus (bus 5), less as the levels go on; a trial's own clock
# about 1.3 times, less what its checkpoints add, and the level controller
# (whose time left the stars come from) the trial's time, the checkpoints'
# and 15 s more.
# With the traffic, giving way costs the scripted player up to half a minute on
# the longer routes; the thresholds follow its slowest bus there.
TIMES = {11: (150, (40, 20, 1)), 12: (210, (48, 24, 1)), 13: (285, (46, 23, 1)), 14: (335, (70, 35, 1)),
         15: (85, (46, 23, 1)), 16: (140, (63, 31.5, 1))}


# Traffic: the city's car starts but those that would stand at the bus's start
# or beside a bay of the level (a car start within this many metres of either).
TRAFFIC_CLEARANCE = 25
# Car starts moved along their loops (level: {car start: loop points, back if negative}), where a car
# would reach a junction just as the bus swings out of it.
TRAFFIC_SHIFTS = {11: {7: -6}, 14: {8: -6}}


def traffic_for(data, lv, start):
    near = [(start[0], start[2])] + [(s.centre[0], s.centre[2]) for s in lv.stops]
    leave_out = tuple(i for i, c in enumerate(data["carStarts"])
                      if any(math.hypot(c["position"][0] - x, c["position"][2] - z) < TRAFFIC_CLEARANCE for x, z in near))
    return CT.from_starts(data, leave_out=leave_out, shifted=TRAFFIC_SHIFTS.get(lv.number))


def city_levels():
    import bus_levels_routes as R
    with open(K.CITY_DATA) as f:
        roads = R.CityRoads(json.load(f))
    out = []
    for number, pick, final, pre, trigger, people, title, text in PASSENGER_LEVELS:
        first = roads.bay_lanes(pick)[0]
        start_lane = R.start_before(roads, first["from"], pre)
        pts, start, heading, _ = R.plan(roads, start_lane, [("bay", pick), ("final", final)])
        stops = [S.Stop(tuple(roads.stops[b]["position"]), roads.stops[b]["heading"], trigger, SHELTER) for b in (pick, final)]
        lt, stars = TIMES[number]
        lv = Level(number, title, text, "passenger", lt, stars, pts, stops, people=people)
        out.append((lv, start, heading))
    for number, vias, final, pre, count, people, title, text in TRIAL_LEVELS:
        start_lane = R.start_before(roads, vias[0], pre)
        pts, start, heading, driven = R.plan(roads, start_lane, [("via", v) for v in vias] + [("final", final)])
        total = R.length(pts)
        cps = []
        for (x, y, z, h, _) in R.pick_checkpoints(driven, count, total):
            # Across the whole street: the road's centre line is 1.75 m left of the lane.
            a = math.radians(h)
            cps.append((round(x - 1.75 * math.cos(a), 2), y + 0.15, round(z + 1.75 * math.sin(a), 2), h, 8.0))
        stop = S.Stop(tuple(roads.stops[final]["position"]), roads.stops[final]["heading"], (3.0, 16), SHELTER)
        trial, stars = TIMES[number]
        lv = Level(number, title, text, "trial", trial + 15 * count + 15, stars, pts, [stop], cps, trial,
                   people=[[], people])
        out.append((lv, start, heading))
    return out


def city_outputs():
    files = {}
    levels = city_levels()
    with open(K.CITY_DATA) as f:
        data = json.load(f)
    city = [K.city()]
    for lv, start, heading in levels:
        scene = level_scene(lv, city, start, heading, [], traffic_for(data, lv, start))
        files["content/scenes/level%d.json" % lv.number] = K.dump(scene)
    files["tools/bots/routes/bus_route_data.h"] = route_header([lv for lv, _, _ in levels])
    return files, levels


def main(argv):
    if len(argv) > 2 and argv[1] == "--dev":
        write_dev(argv[2])
        return 0
    files, levels = city_outputs()
    if len(argv) > 1 and argv[1] == "--check":
        return K.check(files, "bus_levels.py")
    K.write(files)
    for lv, _, _ in levels:
        cars = len(next(o for o in json.loads(files["content/scenes/level%d.json" % lv.number])["objects"] if o["name"] == "Traffic")["children"])
        print("Level%d: %s, route %.0f m, %d checkpoints, %d cars" % (lv.number, lv.kind, K.polyline_length([(x, z) for x, z, _ in lv.route]), len(lv.checkpoints), cars))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
