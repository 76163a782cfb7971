#!/usr/bin/env python3
"""Writes the traffic prefabs into content/prefabs/traffic/:

- sedan.json, hatchback.json, taxi.json: a traffic car. The car model's
  prefab (its hull box, disabled until `EnableTrafficColliders` switches it
  on, and its `wheelrotation`), tagged "trafficstop" on the Traffic layer, with
  a body-sized trigger volume (what stop zones and the bus's "sitcar" collider
  meet), a looping `PathMover` whose `points` the level gives, and a stop zone
  (`carsstop`) riding behind it, so the car behind waits while this one stands
  and drives on when it moves. The zone sits clear of the car's own volume.
- bus_zones.json: stop zones ahead of and behind a bus, added as a child of
  each bus, so traffic waits for the bus instead of driving into it.
- pull_over.json: the child "parking pathParent" that a car needs for the
  traffic stop: its first child "Guide" (the route guide on the road, with the
  fine position `FinePosition` under it), inactive until the stop, and the
  driver "Driver" who gets out when the fine is issued.

Layers (the levels' physics settings must list the pairs in `IGNORED`):
zones (11) meet only traffic (12), so a zone halts cars and nothing else,
and the bays that react to any collider leaving (layer 13) meet neither.

    /usr/bin/python3 tools/content/traffic_prefabs.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "content", "prefabs", "traffic")

SITCAR_LAYER = 9      # the bus's "sitcar" collider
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


def car(key):
    prefab, length, speed = CARS[key]
    volume = length + 2 * MARGIN
    zone_z = -(volume / 2 + ZONE_GAP + ZONE_LENGTH / 2)
    return {"object": {
        "prefab": prefab, "name": "Traffic" + key.capitalize(), "tag": "trafficstop", "layer": TRAFFIC_LAYER,
        "components": [
            box((WIDTH + 0.2, 1.5, volume), (0, 0.8, 0), trigger=True),
            {"type": "PathMover", "fields": {"loop": True, "speed": speed, "turnSpeed": 120}}],
        "children": [
            {"name": "RearZone", "layer": ZONE_LAYER, "transform": {"position": [0, 0.8, round(zone_z, 3)]},
             "components": [box((ZONE_WIDTH, 1.5, ZONE_LENGTH), (0, 0, 0), trigger=True), {"type": "carsstop"}]}]}}


def bus_zones():
    # Bus 5 is the longest (13.6 m); the zones start clear of every bus's nose and tail.
    def zone(name, z):
        return {"name": name, "layer": ZONE_LAYER, "transform": {"position": [0, 1.0, z]},
                "components": [box((2.4, 2.0, 4.0), (0, 0, 0), trigger=True), {"type": "carsstop"}]}
    return {"object": {"name": "TrafficZones", "children": [zone("Ahead", 9.5), zone("Behind", -9.5)]}}


def pull_over():
    chevrons = []
    # From 9 m behind the car, along its driver's side, to the window.
    for i, z in enumerate([-9.0, -7.0, -5.0, -3.0, -1.0]):
        chevrons.append({"name": f"Chevron{i + 1}", "transform": {"position": [-1.7, 0.03, z], "rotation": [0, 45, 0],
                                                                 "scale": [0.45, 0.02, 0.45]},
                         "components": [{"type": "MeshRenderer", "fields": {"shape": 0, "castShadows": False,
                                                                            "materials": [{"name": "RouteGuide"}]}}]})
    fine = {"name": "FinePosition", "transform": {"position": [-1.7, 1.0, 0.6]},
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
                           {"prefab": "prefabs/person_driver.json", "name": "Driver", "active": False,
                            "transform": {"position": [-1.3, 0, -0.6], "rotation": [0, -100, 0]},
                            "overrides": [{"path": "", "component": "Animator", "enabled": False}]}]}}


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {f"{k}.json": car(k) for k in CARS}
    files["bus_zones.json"] = bus_zones()
    files["pull_over.json"] = pull_over()
    for name, doc in files.items():
        with open(os.path.join(OUT, name), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
        print(name)


if __name__ == "__main__":
    main()
