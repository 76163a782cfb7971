"""The city's traffic in a bus level, shared by every level generator on the
city (bus_levels.py, foot_levels.py): cars of content/prefabs/traffic/ on the
loops and car starts of content/data/city_roads.json, the switch that turns
their hulls on (`EnableTrafficColliders`), the stop zones and "sitcar" layer
each bus needs among them, and the layer pairs a level's physics ignores."""
import bus_levels_scene as S
import traffic_prefabs as T

STOP_CAR = "Canvas/Hud/StopCarButton"
FINE_DIALOG = "Canvas/FineDialog"
MODELS = ["sedan", "hatchback", "taxi"]
SPEEDS = [8.5, 9.0, 8.0, 9.5]  # by car start, in turn


def rnd(v):
    return S.rnd(v)


def ignored_layers():
    """What a level with traffic lists in `physics.ignoreLayerCollisions`."""
    return [[S.PASSENGER_LAYER, 0]] + T.ignored_layer_pairs()


def loop_from(loop, point):
    pts = loop["points"]
    return [tuple(p) for p in pts[point:] + pts[:point]]


def from_starts(data, slow=None, slow_speed=0, stoppable=False, leave_out=(), shifted=None):
    """The city's car starts (but those left out) as [(points, speed, stoppable)]; car start
    `slow` (an index into carStarts) at `slow_speed`; `shifted` {car start: loop points} moves
    a start on along its loop."""
    cars = []
    for i, c in enumerate(data["carStarts"]):
        if i in leave_out:
            continue
        loop = data["loops"][c["loop"]]
        pts = loop_from(loop, (c["point"] + (shifted or {}).get(i, 0)) % len(loop["points"]))
        speed = slow_speed if i == slow else SPEEDS[i % len(SPEEDS)]
        cars.append((pts, speed, stoppable))
    return cars


def car(index, points, speed, stoppable):
    """A car of the traffic prefabs driving the closed loop `points` (its first point where it starts)."""
    model = MODELS[index % len(MODELS)]
    short = "Car%02d" % (index + 1)
    o = {"prefab": "prefabs/traffic/%s%s.json" % (model, "_stop" if stoppable else ""), "name": short,
         "transform": {"position": rnd(points[0])},
         "overrides": [{"path": "", "component": "PathMover", "fields": {"points": [rnd(p) for p in points], "speed": speed}}]}
    if stoppable:
        o["overrides"] += [
            {"path": "", "component": "TrafficStop", "fields": {"stopcarButton": STOP_CAR, "stopcarbuttonimage": STOP_CAR}},
            {"path": "parking pathParent/Guide/FinePosition", "component": "ChallanPositionScript",
             "fields": {"challandialouge": FINE_DIALOG}}]
    return o, "Traffic/" + short


def objects(cars):
    """`cars`: [(points, speed, stoppable)]. The cars under "Traffic" and the switch of their hulls."""
    objs, names = [], []
    for i, (pts, speed, stoppable) in enumerate(cars):
        o, name = car(i, pts, speed, stoppable)
        objs.append(o)
        names.append(name)
    return [{"name": "Traffic", "children": objs},
            {"name": "TrafficColliders", "components": [{"type": "EnableTrafficColliders", "fields": {"trafficCars": names}}]}]


def fit_bus(bus, n):
    """Bus n among traffic: its "sitcar" collider on its own layer and the stop zone along its
    sides and tail, sized to its hull. Returns the bus's children list to add to."""
    bus.setdefault("overrides", []).append({"path": "SitCar", "set": {"layer": T.SITCAR_LAYER}})
    kids = [{"prefab": "prefabs/traffic/bus_zones.json", "name": "TrafficZones",
             "overrides": [{"path": "Around", "component": "BoxCollider",
                            "fields": {"size": T.bus_zone_size(n), "center": T.bus_zone_centre(n)}}]}]
    bus["children"] = kids
    return kids
