#!/usr/bin/env python3
"""Writes the prefabs of the town's people and traffic into content/prefabs/:
person_<build>.json, car_<model>.json and police_car.json.

A person is its model, an Animator with the bools "walk" and "dance" over the
clips idle, walk and dance (written here, keyed by each build's own pivots),
and a capsule as tall as the figure. A car is its model, a box collider for
the hull (disabled: the levels switch it on once a car is placed in traffic)
and a `wheelrotation` turning the model's four wheels. The police car adds the
blinking lights: lens flares over the light bar for `LensFlayerHandlerScript`,
and an Animator keying the lamps' glow to the same one-second rhythm.

    python3 tools/content/people_and_cars.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "models"))

import cars  # noqa: E402
import people  # noqa: E402

LIMBS = ["Torso", "Head", "UpperArmL", "UpperArmR", "ForearmL", "ForearmR", "ThighL", "ThighR", "ShinL", "ShinR"]


def keys(*rows):
    return [[round(v, 4) for v in row] for row in rows]


# The dance lasts as long as the traffic-stop level's closing dance (17 s)
# and a bar more: nine two-second bars, each a move of its own, so the
# policeman never repeats himself while the level watches him.
BAR = 2.0
DANCE_BARS = ["wave", "wave", "pump", "pump", "spin", "step", "step", "wave", "spin"]
DANCE_LENGTH = BAR * len(DANCE_BARS)


def dance_bar(move, stoop):
    """One bar: part -> [(t, x, y, z)] for t in [0, BAR); "HipsPos" holds (t, dx, dy, 0)."""
    bounce = [(0, 0, 0, 0), (0.25, 0, -0.06, 0), (0.5, 0, 0, 0), (0.75, 0, -0.06, 0), (1, 0, 0, 0),
              (1.25, 0, -0.06, 0), (1.5, 0, 0, 0), (1.75, 0, -0.06, 0)]
    knees = {"ThighL": [(t, -5 if i % 2 == 0 else -25, 0, 0) for i, t in enumerate([0, .25, .5, .75, 1, 1.25, 1.5, 1.75])],
             "ShinL": [(t, 10 if i % 2 == 0 else 45, 0, 0) for i, t in enumerate([0, .25, .5, .75, 1, 1.25, 1.5, 1.75])]}
    knees["ThighR"], knees["ShinR"] = knees["ThighL"], knees["ShinL"]
    if move == "wave":
        # One arm up and waving, the other on the beat at the side; they change over each bar.
        return dict(knees, **{
            "HipsPos": bounce,
            "Hips": [(0, 0, 0, 7), (0.5, 0, 0, -7), (1, 0, 0, 7), (1.5, 0, 0, -7)],
            "Torso": [(0, stoop, 10, -10), (0.5, stoop, -10, 10), (1, stoop, 10, -10), (1.5, stoop, -10, 10)],
            "Head": [(0, -stoop, 0, 6), (0.25, 10 - stoop, 0, 0), (0.5, -stoop, 0, -6), (0.75, 10 - stoop, 0, 0),
                     (1, -stoop, 0, 6), (1.25, 10 - stoop, 0, 0), (1.5, -stoop, 0, -6), (1.75, 10 - stoop, 0, 0)],
            "UpperArmL": [(0, -20, 0, -150), (0.5, -20, 0, -130), (0.9, -20, 0, -150), (1.1, -30, 0, -25),
                          (1.5, 30, 0, -20), (1.9, -30, 0, -25)],
            "UpperArmR": [(0, -30, 0, 25), (0.5, 30, 0, 20), (0.9, -30, 0, 25), (1.1, -20, 0, 150),
                          (1.5, -20, 0, 130), (1.9, -20, 0, 150)],
            "ForearmL": [(0, 0, 0, -30), (0.25, 0, 0, 20), (0.5, 0, 0, -30), (0.75, 0, 0, 20), (1, 0, 0, -30),
                         (1.1, -70, 0, 0), (1.9, -70, 0, 0)],
            "ForearmR": [(0, -70, 0, 0), (0.9, -70, 0, 0), (1, 0, 0, 30), (1.25, 0, 0, -20), (1.5, 0, 0, 30),
                         (1.75, 0, 0, -20), (1.9, 0, 0, 30)]})
    if move == "pump":
        # Both fists punch the sky on the beat.
        up, down = (-20, 0, -165), (-60, 0, -30)
        ts = [0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75]
        arm = [(t,) + (up if i % 2 == 0 else down) for i, t in enumerate(ts)]
        mirror = [(t, x, y, -z) for t, x, y, z in arm]
        return dict(knees, **{
            "HipsPos": bounce,
            "Hips": [(0, 0, 0, 0)],
            "Torso": [(0, stoop - 6, 0, 0), (0.25, stoop + 6, 0, 0), (0.5, stoop - 6, 0, 0), (0.75, stoop + 6, 0, 0),
                      (1, stoop - 6, 0, 0), (1.25, stoop + 6, 0, 0), (1.5, stoop - 6, 0, 0), (1.75, stoop + 6, 0, 0)],
            "Head": [(0, -stoop - 12, 0, 0), (0.25, -stoop + 6, 0, 0), (0.5, -stoop - 12, 0, 0), (0.75, -stoop + 6, 0, 0),
                     (1, -stoop - 12, 0, 0), (1.25, -stoop + 6, 0, 0), (1.5, -stoop - 12, 0, 0), (1.75, -stoop + 6, 0, 0)],
            "UpperArmL": arm, "UpperArmR": mirror,
            "ForearmL": [(t, -10 if i % 2 == 0 else -90, 0, 0) for i, t in enumerate(ts)],
            "ForearmR": [(t, -10 if i % 2 == 0 else -90, 0, 0) for i, t in enumerate(ts)]})
    if move == "spin":
        # A full turn on the spot, arms out; the turn carries into the bars after it.
        return {
            "HipsPos": [(0, 0, 0, 0), (0.5, 0, -0.04, 0), (1, 0, 0.02, 0), (1.5, 0, -0.04, 0)],
            "Hips": [(0, 0, 0, 0), (0.5, 0, 90, 0), (1, 0, 180, 0), (1.5, 0, 270, 0), (BAR, 0, 360, 0)],
            "Torso": [(0, stoop, 0, 0), (1, stoop - 4, 0, 0)],
            "Head": [(0, -stoop, 0, 0), (1, -stoop + 8, 0, 0)],
            "UpperArmL": [(0, 0, 0, -85), (1, 0, 0, -95)], "UpperArmR": [(0, 0, 0, 85), (1, 0, 0, 95)],
            "ForearmL": [(0, 0, 0, -10), (1, 0, 0, 10)], "ForearmR": [(0, 0, 0, 10), (1, 0, 0, -10)],
            "ThighL": [(0, -10, 0, 0), (1, -30, 0, 0)], "ThighR": [(0, 0, 0, 0), (1, 5, 0, 0)],
            "ShinL": [(0, 20, 0, 0), (1, 60, 0, 0)], "ShinR": [(0, 5, 0, 0), (1, 5, 0, 0)]}
    if move == "step":
        # Side to side, clapping on every other beat.
        return {
            "HipsPos": [(0, -0.12, 0, 0), (0.5, 0, -0.05, 0), (1, 0.12, 0, 0), (1.5, 0, -0.05, 0)],
            "Hips": [(0, 0, 0, -6), (0.5, 0, 0, 0), (1, 0, 0, 6), (1.5, 0, 0, 0)],
            "Torso": [(0, stoop, -12, 6), (1, stoop, 12, -6)],
            "Head": [(0, -stoop, 10, 0), (1, -stoop, -10, 0)],
            "UpperArmL": [(0, -40, 0, -20), (0.5, -70, 0, 15), (1, -40, 0, -20), (1.5, -70, 0, 15)],
            "UpperArmR": [(0, -40, 0, 20), (0.5, -70, 0, -15), (1, -40, 0, 20), (1.5, -70, 0, -15)],
            "ForearmL": [(0, -40, 0, 0), (0.5, -80, 0, 0), (1, -40, 0, 0), (1.5, -80, 0, 0)],
            "ForearmR": [(0, -40, 0, 0), (0.5, -80, 0, 0), (1, -40, 0, 0), (1.5, -80, 0, 0)],
            "ThighL": [(0, -25, 0, -10), (0.5, -5, 0, 0), (1, 0, 0, 0), (1.5, -5, 0, 0)],
            "ThighR": [(0, 0, 0, 0), (0.5, -5, 0, 0), (1, -25, 0, 10), (1.5, -5, 0, 0)],
            "ShinL": [(0, 40, 0, 0), (0.5, 10, 0, 0), (1, 5, 0, 0), (1.5, 10, 0, 0)],
            "ShinR": [(0, 5, 0, 0), (0.5, 10, 0, 0), (1, 40, 0, 0), (1.5, 10, 0, 0)]}
    raise ValueError(move)


def dance_tracks(path, hy, stoop):
    parts = ["HipsPos", "Hips"] + LIMBS
    rows = {p: [] for p in parts}
    turned = 0  # whole turns the spins have made so far
    for i, move in enumerate(DANCE_BARS):
        bar = dance_bar(move, stoop)
        t0 = i * BAR
        for p in parts:
            for t, x, y, z in bar[p]:
                if t >= BAR:
                    continue  # the bar's closing pose is the next bar's opening one
                if p == "Hips":
                    y += 360 * turned
                rows[p].append((t0 + t, x, y, z))
        if move == "spin":
            turned += 1
    # Back to the opening pose at the end; the loop starts over from it.
    first = dance_bar(DANCE_BARS[0], stoop)
    for p in parts:
        t, x, y, z = first[p][0]
        if p == "Hips":
            y += 360 * turned
        rows[p].append((DANCE_LENGTH, x, y, z))
    tracks = [{"path": path("Hips"), "property": "position",
               "keys": keys(*[(t, dx, hy + dy, 0) for t, dx, dy, _ in rows["HipsPos"]])}]
    for p in ["Hips"] + LIMBS:
        tracks.append({"path": path(p), "property": "rotation", "keys": keys(*rows[p])})
    return tracks


def person_clips(key):
    p = people.PEOPLE[key]
    j = people.JOINTS[key]
    root = p["name"]
    hy = j["Hips"][1]
    stoop = p.get("stoop", 0)

    def path(part):
        if part == "Hips":
            return f"{root}/Hips"
        chain = {"Torso": "Hips/Torso", "Head": "Hips/Torso/Head", "UpperArmL": "Hips/Torso/UpperArmL",
                 "UpperArmR": "Hips/Torso/UpperArmR", "ForearmL": "Hips/Torso/UpperArmL/ForearmL",
                 "ForearmR": "Hips/Torso/UpperArmR/ForearmR", "ThighL": "Hips/ThighL", "ThighR": "Hips/ThighR",
                 "ShinL": "Hips/ThighL/ShinL", "ShinR": "Hips/ThighR/ShinR"}
        return f"{root}/{chain[part]}"

    def rot(part, *rows):
        return {"path": path(part), "property": "rotation", "keys": keys(*rows)}

    def hips_pos(*rows):
        return {"path": path("Hips"), "property": "position", "keys": keys(*[(t, 0, hy + dy, 0) for t, dy in rows])}

    # Angles in degrees about each part's own axes. A figure faces +Z: a
    # negative turn about X swings a leg or an arm forwards, a positive one
    # bends a knee; about Z, negative lifts the left arm out to the side.
    idle = [
        hips_pos((0, 0), (2, -0.004), (4, 0)),
        rot("Hips", (0, 0, 0, 0)),
        rot("Torso", (0, stoop, 0, 0), (2, stoop + 2, 0, 0), (4, stoop, 0, 0)),
        rot("Head", (0, -stoop, 0, 0), (1.2, -stoop, 18, 0), (2.2, -stoop + 4, 18, 0), (3.2, -stoop, -12, 0),
            (4, -stoop, 0, 0)),
        rot("UpperArmL", (0, 0, 0, -5), (2, 2, 0, -7), (4, 0, 0, -5)),
        rot("UpperArmR", (0, 0, 0, 5), (2, 2, 0, 7), (4, 0, 0, 5)),
        rot("ForearmL", (0, -10, 0, 0), (2, -14, 0, 0), (4, -10, 0, 0)),
        rot("ForearmR", (0, -10, 0, 0), (2, -14, 0, 0), (4, -10, 0, 0)),
        rot("ThighL", (0, 0, 0, 0)), rot("ThighR", (0, 0, 0, 0)),
        rot("ShinL", (0, 0, 0, 0)), rot("ShinR", (0, 0, 0, 0)),
    ]
    walk = [
        hips_pos((0, -0.02), (0.25, 0.01), (0.5, -0.02), (0.75, 0.01), (1, -0.02)),
        rot("Hips", (0, 0, 6, 0), (0.5, 0, -6, 0), (1, 0, 6, 0)),
        rot("Torso", (0, stoop + 4, -9, 0), (0.5, stoop + 4, 9, 0), (1, stoop + 4, -9, 0)),
        rot("Head", (0, -stoop - 4, 3, 0), (0.5, -stoop - 4, -3, 0), (1, -stoop - 4, 3, 0)),
        rot("ThighL", (0, -28, 0, 0), (0.5, 22, 0, 0), (1, -28, 0, 0)),
        rot("ThighR", (0, 22, 0, 0), (0.5, -28, 0, 0), (1, 22, 0, 0)),
        rot("ShinL", (0, 5, 0, 0), (0.25, 10, 0, 0), (0.5, 28, 0, 0), (0.75, 60, 0, 0), (1, 5, 0, 0)),
        rot("ShinR", (0, 28, 0, 0), (0.25, 60, 0, 0), (0.5, 5, 0, 0), (0.75, 10, 0, 0), (1, 28, 0, 0)),
        rot("UpperArmL", (0, 24, 0, -5), (0.5, -24, 0, -5), (1, 24, 0, -5)),
        rot("UpperArmR", (0, -24, 0, 5), (0.5, 24, 0, 5), (1, -24, 0, 5)),
        rot("ForearmL", (0, -12, 0, 0), (0.5, -38, 0, 0), (1, -12, 0, 0)),
        rot("ForearmR", (0, -38, 0, 0), (0.5, -12, 0, 0), (1, -38, 0, 0)),
    ]
    dance = dance_tracks(path, hy, stoop)
    return [{"name": "idle", "loop": True, "length": 4, "tracks": idle},
            {"name": "walk", "loop": True, "length": 1, "tracks": walk},
            {"name": "dance", "loop": True, "length": DANCE_LENGTH, "tracks": dance}]


def person(key):
    p = people.PEOPLE[key]
    h = p["height"]
    animator = {"type": "Animator", "fields": {
        "parameters": ["walk", "dance"],
        "defaultState": "idle",
        "states": [
            {"name": "idle", "clip": "idle", "transitions": [{"to": "walk", "when": ["walk"]},
                                                             {"to": "dance", "when": ["dance"]}]},
            {"name": "walk", "clip": "walk", "transitions": [{"to": "idle", "when": ["!walk"]}]},
            {"name": "dance", "clip": "dance", "transitions": [{"to": "walk", "when": ["walk"]},
                                                               {"to": "idle", "when": ["!dance"]}]}],
        "clips": person_clips(key)}}
    radius = round(0.22 * p["breadth"], 3)
    capsule = {"type": "CapsuleCollider", "fields": {"center": [0, round(h / 2, 3), 0], "radius": radius,
                                                      "height": h, "direction": 1}}
    name = p["name"][len("Person"):]
    return {"object": {"name": name, "components": [
        {"type": "Model", "fields": {"path": f"models/person_{key}.glb"}}, animator, capsule]}}


def car(key, model_file):
    c = cars.CARS[key]
    root = c["name"]
    length = c["length"]
    comps = [
        {"type": "Model", "fields": {"path": f"models/{model_file}"}},
        {"type": "BoxCollider", "enabled": False,
         "fields": {"center": [0, 0.78, 0], "size": [cars.WIDTH, 1.12, length]}},
        {"type": "wheelrotation", "fields": {w: f"{root}/Wheel{w[5:]}" for w in
                                             ("wheelFL", "wheelFR", "wheelRL", "wheelRR")}},
    ]
    children = []
    if c.get("police"):
        bar = f"{root}/LightBar"
        comps.append({"type": "LensFlayerHandlerScript", "fields": {"car1BL": "Flares/Blue", "car1RL": "Flares/Red"}})
        # The lamps glow in the flares' rhythm: blue on twice, then red twice, each second.
        on, off = 0.1, 0.1

        def glow(lamp, colour, start):
            lit = [round(x * 1.2, 3) for x in colour]
            dark = [0, 0, 0]
            ks = [[0] + dark] if start > 0 else []
            t = start
            for _ in range(2):
                ks += [[round(t, 3)] + lit, [round(t + on, 3)] + dark]
                t += on + off
            return {"path": f"{bar}/{lamp}", "property": "color", "name": "_EmissionColor",
                    "interpolation": "stepped", "keys": ks}

        red, blue = (0xE5 / 255, 0x39 / 255, 0x35 / 255), (0x1E / 255, 0x6F / 255, 0xE5 / 255)
        comps.append({"type": "Animator", "fields": {"clips": [{"name": "lights", "loop": True, "length": 1, "tracks": [
            glow("LightBlue", blue, 0.0), glow("LightRed", red, 0.5)]}]}})
        z = (c["b_pillar"][0] + c["b_pillar"][1]) / 2
        y = round(min(c["cabin"][1][1], c["cabin"][2][1]) + 0.16, 3)

        def flare(name, colour, x):
            return {"name": name, "transform": {"position": [x, 0, 0]}, "components": [
                {"type": "LensFlare", "enabled": False,
                 "fields": {"color": [round(v, 4) for v in colour] + [1], "brightness": 0.8}}]}

        children.append({"name": "Flares", "transform": {"position": [0, y, round(z, 3)]},
                         "children": [flare("Red", red, -0.31), flare("Blue", blue, 0.31)]})
    obj = {"name": root, "components": comps}
    if children:
        obj["children"] = children
    return {"object": obj}


def main():
    out = os.path.join(os.path.dirname(os.path.dirname(HERE)), "content", "prefabs")
    files = {f"person_{key}.json": person(key) for key in people.PEOPLE}
    files.update({"car_hatchback.json": car("hatchback", "car_hatchback.glb"),
                  "car_sedan.json": car("sedan", "car_sedan.glb"),
                  "car_taxi.json": car("taxi", "car_taxi.glb"),
                  "police_car.json": car("police", "police_car.glb")})
    for name, doc in files.items():
        with open(os.path.join(out, name), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
        print(name)


if __name__ == "__main__":
    main()
