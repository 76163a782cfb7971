#!/usr/bin/env python3
"""Writes the traffic prefabs into content/prefabs/traffic/:

- sedan.json, hatchback.json, taxi.json: a traffic car. The car model's
  prefab (its hull box, disabled until `EnableTrafficColliders` switches it
  on, and its `wheelrotation`), tagged "trafficstop" on the Traffic layer, with
  a body-sized trigger volume (what stop zones and the bus's "sitcar" collider
  meet), a looping `PathMover` whose `points` the level gives, and a stop zone
  (`carsstop`) riding behind it, so the car behind waits while this one stands
  and drives on when it moves. The zone sits clear of the car's own volume.
- sedan_stop.json, hatchback_stop.json, taxi_stop.json: the same car for the
  traffic-stop levels, with `TrafficStop` on it and "parking pathParent"
  (pull_over.json) under it. Its volume reaches 3 m further back, so the bus
  pulling up behind it reaches it while the bus's zone still holds the car a
  few metres ahead. The level fills in the on-screen button and the dialog.
- bus_zones.json: a stop zone along a bus ("Around": its sides and tail with
  a margin), added as a child of each bus, so that traffic waits for the bus
  instead of shoving it (a path-moved car is immovable): cars that would run
  into it from behind or meet its side as it turns across their lane stop
  short, and go on once the bus has moved off. It stops short of the bus's
  nose: a car held in front of the bus would stand in its way for as long as
  the bus stood there. Sized for the longest bus; a level sets it to each
  bus's hull (`bus_zone_size`, `bus_zone_centre`). It stays narrower than two
  lanes, so cars passing in the other lane drive on.
- pull_over.json: the child "parking pathParent" that a car needs for the
  traffic stop: its first child "Guide" (the route guide on the road, with the
  fine position `FinePosition` under it), inactive until the stop, and the
  driver "Driver" who gets out when the fine is issued.

Layers (the levels' physics settings must list the pairs in `IGNORED`):
zones (11) meet only traffic (12), so a zone halts cars and nothing else,
and the bays that react to any collider leaving (layer 13) meet neither.

    /usr/bin/python3 tools/content/traffic_prefabs.py          # writes the files
    /usr/bin/python3 tools/content/traffic_prefabs.py --check  # exit 1 if a file differs
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "content", "prefabs", "traffic")

SITCAR_LAYER = 14     # the bus's "sitcar" collider
BOARDING_LAYER = 10   # a walker's boarding trigger: meets only the bus's "sitcar"
ZONE_LAYER = 11       # stop zones: meet only traffic
TRAFFIC_LAYER = 12    # traffic cars
BAY_LAYER = 13        # hotel bays: meet neither traffic nor zones


def ignored_layer_pairs():
    pairs = [[BOARDING_LAYER, l] for l in range(32) if l != SITCAR_LAYER]
    pairs += [[ZONE_LAYER, l] for l in range(32) if l not in (TRAFFIC_LAYER, BOARDING_LAYER)]
    pairs += [[BAY_LAYER, TRAFFIC_LAYER]]
    return pairs


CARS = {  # model prefab, hull length (the model prefabs' box), cruising speed
    "sedan": ("prefabs/car_sedan.json", 4.3, 9.0),
    "hatchback": ("prefabs/car_hatchback.json", 3.9, 8.5),
    "taxi": ("prefabs/car_taxi.json", 4.5, 9.5),
}
WIDTH = 1.8
MARGIN = 0.6    # the car's volume reaches this far past the hull, ahead and behind
ZONE_GAP = 0.4  # between the car's own volume and its zone
ZONE_LENGTH = 3.0
ZONE_WIDTH = 1.8  # narrower than a lane: cars in the next lane pass by


def box(size, center, trigger=False):
    c = {"type": "BoxCollider", "fields": {"center": [round(v, 3) for v in center], "size": [round(v, 3) for v in size]}}
    if trigger:
        c["fields"]["isTrigger"] = True
    return c


STOP_REACH = 3.0  # how much further back a stoppable car's volume reaches


def car(key, stoppable=False):
    prefab, length, speed = CARS[key]
    reach = STOP_REACH if stoppable else 0
    volume = length + 2 * MARGIN + reach
    centre = -reach / 2
    zone_z = centre - (volume / 2 + ZONE_GAP + ZONE_LENGTH / 2)
    comps = [box((WIDTH + 0.2, 1.5, volume), (0, 0.8, centre), trigger=True),
             {"type": "PathMover", "fields": {"loop": True, "speed": speed, "turnSpeed": 120}}]
    kids = [{"name": "RearZone", "layer": ZONE_LAYER, "transform": {"position": [0, 0.8, round(zone_z, 3)]},
             "components": [box((ZONE_WIDTH, 1.5, ZONE_LENGTH), (0, 0, 0), trigger=True), {"type": "carsstop"}]}]
    name = "Traffic" + key.capitalize()
    if stoppable:
        comps.append({"type": "TrafficStop", "fields": {"parkingpath": "parking pathParent/Guide", "car": ""}})
        kids.append({"prefab": "prefabs/traffic/pull_over.json", "name": "parking pathParent"})
    return {"object": {"prefab": prefab, "name": name, "tag": "trafficstop", "layer": TRAFFIC_LAYER,
                       "components": comps, "children": kids}}


BUS_HULLS = [10.1, 11.6, 9.1, 12.4, 12.6]  # the bus prefabs' box lengths, buses 1 to 5
BUS_WIDTH = 2.5
BUS_SIDE_MARGIN = 0.8   # a car in the other lane (its volume 2.5 m from the bus's centre line) is clear
BUS_TAIL_MARGIN = 1.2
BUS_NOSE_CLEAR = 1.0    # the zone ends this far behind the nose


def bus_zone_size(bus):
    return [BUS_WIDTH + 2 * BUS_SIDE_MARGIN, 2.0, round(BUS_HULLS[bus - 1] + BUS_TAIL_MARGIN - BUS_NOSE_CLEAR, 3)]


def bus_zone_centre(bus):
    return [0, 0, round(-(BUS_TAIL_MARGIN + BUS_NOSE_CLEAR) / 2, 3)]


def bus_zones():
    return {"object": {"name": "TrafficZones", "children": [
        {"name": "Around", "layer": ZONE_LAYER, "transform": {"position": [0, 1.0, 0]},
         "components": [box(bus_zone_size(5), bus_zone_centre(5), trigger=True), {"type": "carsstop"}]}]}}


def pull_over():
    chevrons = []
    # From 9 m behind the car, along its kerb side (where a bus's door opens), to the window.
    for i, z in enumerate([-9.0, -7.0, -5.0, -3.0, -1.0]):
        chevrons.append({"name": f"Chevron{i + 1}", "transform": {"position": [1.7, 0.03, z], "rotation": [0, 45, 0],
                                                                 "scale": [0.45, 0.02, 0.45]},
                         "components": [{"type": "MeshRenderer", "fields": {"shape": 0, "castShadows": False,
                                                                            "materials": [{"name": "RouteGuide"}]}}]})
    fine = {"name": "FinePosition", "transform": {"position": [1.7, 1.0, 0.6]},
            "components": [box((1.4, 2.0, 1.6), (0, 0, 0), trigger=True),
                           {"type": "ChallanPositionScript", "fields": {"passengercharacter": "Driver",
                                                                        "parkingpath": "Guide"}}],
            "children": [{"name": "Ring", "transform": {"position": [0, -0.97, 0], "scale": [0.12, 1, 0.12]},
                          "components": [{"type": "MeshRenderer", "fields": {"shape": 4, "castShadows": False,
                                                                             "materials": [{"name": "RouteGuide"}]}}]}]}
    return {"object": {"name": "parking pathParent",
                       "components": [{"type": "MaterialLibrary", "fields": {"materials": [
                           {"name": "RouteGuide", "color": "#F2B91E", "emissionColor": [0.55, 0.4, 0.05, 1]}]}}],
                       "children": [
                           {"name": "Guide", "active": False, "children": chevrons + [fine]},
                           # Out at the window on the road side of the kerb, facing the
                           # policeman, who stops at the fine position's back edge (about
                           # x 1.5-1.8, z -0.4): a step apart, so the dancer's arms miss him.
                           {"prefab": "prefabs/person_driver.json", "name": "Driver", "active": False,
                            "transform": {"position": [1.4, 0, 0.95], "rotation": [0, 168, 0]},
                            "overrides": [{"path": "", "component": "Animator", "enabled": False}]}]}}


def outputs():
    files = {f"{k}.json": car(k) for k in CARS}
    files.update({f"{k}_stop.json": car(k, stoppable=True) for k in CARS})
    files["bus_zones.json"] = bus_zones()
    files["pull_over.json"] = pull_over()
    return {name: json.dumps(doc, indent=1) + "\n" for name, doc in files.items()}


def main(argv):
    files = outputs()
    if len(argv) > 1 and argv[1] == "--check":
        bad = 0
        for name, text in sorted(files.items()):
            path = os.path.join(OUT, name)
            if not os.path.exists(path) or open(path).read() != text:
                print("traffic_prefabs.py: content/prefabs/traffic/%s differs from what the generator writes" % name)
                bad = 1
        return bad
    os.makedirs(OUT, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(OUT, name), "w") as f:
            f.write(text)
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
