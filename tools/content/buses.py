#!/usr/bin/env python3
"""Writes content/prefabs/bus1.json ... bus5.json, the garage's five buses in order.

Each bus is a root tagged "Player" (with the hull collider) carrying its rigid
body, controller, view config and nitro (the driving input sits on the level's
roster, which aims it at the active bus); a "body" with the back
lights ("BackLightFlare" and its first child carry lens flares); a bumper
collider tagged "sitcar"; "ParkingPivot"; the flames "Afterburner1" and
"Afterburner2"; wheel colliders with visible wheel meshes; and the driver's and
front views. Paths inside a prefab are relative to its root. Scene instances
set what points outside the bus (the nitro's camera controller).

    python3 tools/content/buses.py
"""
import importlib.util
import json
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "models"))
# The models' generator: the doors each bus has and where its tail lamps are.
_spec = importlib.util.spec_from_file_location("bus_models", os.path.join(here, "models", "buses.py"))
MODELS = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(MODELS)

# name, mass (kg), length (m), height (m), axles (z of each, front first),
# top speed forward / reverse (m/s), grip (the livery is the model's).
BUSES = [
    dict(name="City Runner", mass=10500, length=10.5, height=3.0, axles=[3.3, -3.0],
         vmax=20.0, vrev=7.0, grip=1.0, drive=2.0),
    dict(name="Metro Twelve", mass=12000, length=12.0, height=3.1, axles=[3.9, -2.4, -3.8],
         vmax=22.22, vrev=8.0, grip=1.0),
    dict(name="Harbour Hopper", mass=9500, length=9.5, height=2.9, axles=[3.0, -2.7],
         vmax=19.4, vrev=7.0, grip=1.1, drive=2.0),
    dict(name="Coachline", mass=13500, length=12.8, height=3.4, axles=[4.1, -2.6, -4.0],
         vmax=27.78, vrev=8.0, grip=1.05, drive=1.45),
    dict(name="Night Express", mass=14000, length=13.0, height=3.6, axles=[4.2, -2.7, -4.1],
         vmax=25.0, vrev=7.5, grip=1.0),
]

WHEEL_RADIUS = 0.5
TRAVEL = 0.3
WHEEL_Y = 0.75
TRACK = 1.05


def obj(name, pos=(0, 0, 0), rot=None, scale=None, comps=None, children=None, tag=None, active=True):
    o = {"name": name, "transform": {"position": [round(c, 3) for c in pos]}}
    if rot is not None:
        o["transform"]["rotation"] = list(rot)
    if scale is not None:
        o["transform"]["scale"] = [round(c, 3) for c in scale]
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def renderer(shape, material):
    return {"type": "MeshRenderer", "fields": {"shape": shape, "materials": [{"name": material}]}}


DOOR_TIME = 0.6


def door_animator(n):
    """Bool "door": the leaves swing in (open) or back (closed)."""
    leaves = [("body/Bus/%s/LeafFore" % d, 90) for d, _, _ in MODELS.BUSES[n - 1]["doors"]]
    leaves += [("body/Bus/%s/LeafAft" % d, -90) for d, _, _ in MODELS.BUSES[n - 1]["doors"]]
    leaves.sort()

    def clip(name, start, end):
        keys = [[0, 0, start, 0]] if start == end else [[0, 0, start, 0], [DOOR_TIME, 0, end, 0]]
        return {"name": name, "tracks": [
            {"path": p, "property": "rotation", "keys": [[k[0], k[1], k[2] * a / 90, k[3]] for k in keys]}
            for p, a in leaves]}
    return {"type": "Animator", "fields": {
        "parameters": ["door"], "defaultState": "closed",
        "states": [
            {"name": "closed", "clip": "closed", "transitions": [{"to": "open", "when": ["door"]}]},
            {"name": "open", "clip": "opening", "transitions": [{"to": "closing", "when": ["!door"]}]},
            {"name": "closing", "clip": "closing", "transitions": [
                {"to": "open", "when": ["door"]}, {"to": "closed", "atEnd": True}]}],
        "clips": [clip("closed", 0, 0), clip("opening", 0, 90), clip("closing", 90, 0)]}}


def bus(n, b):
    L, H, M = b["length"], b["height"], b["mass"]
    axles = b["axles"]
    six = len(axles) == 3
    # Spring rate per wheel: sprung load over the travel at the target position,
    # scaled so that every bus sits at half travel with the same stiffness feel.
    wheels_n = 2 * len(axles)
    spring = round(M * 9.81 / wheels_n / (0.5 * TRAVEL) * 0.9, -2)
    damper = round(2 * (spring * M / wheels_n) ** 0.5 * 0.35, -2)
    wheel_objs, wheel_list = [], []
    for ai, z in enumerate(axles):
        for side, sx in (("L", -1), ("R", 1)):
            tag = ("F", "M", "R")[ai] if six else ("F", "R")[ai]
            wn = "Wheel" + tag + side
            wheel_objs.append(obj(wn, (sx * TRACK, WHEEL_Y, z), comps=[{"type": "WheelCollider", "fields": {
                "radius": WHEEL_RADIUS, "suspensionDistance": TRAVEL, "mass": 80,
                "suspensionSpring": {"spring": spring, "damper": damper, "targetPosition": 0.5}}}]))
            driven = ai == len(axles) - 1 if not six else ai == 1
            # The visible wheel is the model's wheel node (its position is the hub).
            wheel_list.append({"wheelCollider": wn, "wheelTransform": "body/Bus/" + wn, "steer": ai == 0,
                               "drive": driven, "brake": True, "handbrake": ai > 0})
    # Drive force per driven wheel (two driven wheels), for 0-50 km/h in about
    # 10-14 s and a top speed reached on the loop; the two-axle buses carry
    # more of their weight on the driven axle and get more.
    drive = round(9000 * M / 12000 * b.get("drive", 1.3 if six else 1.6), -2)
    controller = {"type": "VehicleController", "fields": {
        "wheels": wheel_list, "centerOfMass": "CenterOfMass",
        "maxDriveForce": drive, "maxBrakeForce": round(10000 * M / 12000, -2),
        "driveForceToMaxSlip": 4000, "brakeForceToMaxSlip": 4000,
        "maxSpeedForward": b["vmax"], "maxSpeedReverse": b["vrev"],
        "maxSteerAngle": 35, "aeroDrag": 3, "aeroDownforce": 1, "antiRoll": 0.2,
        "tireFriction": b["grip"],
        # Visible wheels sit where the last step's suspension put them: the
        # per-frame ray of the accurate mode cost as much as the rest of a frame
        # and shows the same wheel at these suspension travels.
        "wheelPositionMode": 1}}
    root = obj("Bus%d" % n, tag="Player", comps=[
        {"type": "RigidBody", "fields": {"mass": M, "angularDrag": 0.05, "interpolation": 1}},
        {"type": "BoxCollider", "fields": {"center": [0, 2.0, 0], "size": [2.5, round(H - 0.8, 2), round(L - 0.4, 2)]}},
        controller,
        {"type": "VehicleViewConfig", "fields": {
            "lookAtPoint": "LookAt", "driverView": "DriverView", "frontview": "FrontView",
            "viewDistance": round(L + 2, 1), "viewHeight": round(H + 1.5, 1), "viewDamping": 3,
            "viewMinDistance": round(L * 0.6, 1), "viewMinHeight": 1.5}},
        {"type": "VehicleNitro", "fields": {
            "mode": 0, "value": 10, "maxVelocity": round(b["vmax"] * 1.15, 2), "startLook": 60, "EndLook": 75,
            "Car1AfterBurner1": "Afterburner1", "Car1AfterBurner2": "Afterburner2"}},
        door_animator(n),
        # A soft patch of shade on the road under the body (ART.md: blob shadows
        # under vehicles instead of the sun's shadow map).
        {"type": "BlobShadow", "fields": {"size": [2.55, round(L, 2)], "offset": [0, 0.03, 0]}},
    ], children=[
        # The model under "body": its nodes follow the prefab's own children
        # (body/Bus/Body, body/Bus/WheelFL...). The flares sit on the tail lamps.
        obj("body", comps=[{"type": "Model", "fields": {"path": "models/bus%d.glb" % n}}], children=[
            obj("BackLightFlare", (-MODELS.TAIL_X, MODELS.TAIL_Y, -L / 2 - 0.06), comps=[
                {"type": "LensFlare", "enabled": False, "fields": {"color": [1, 0.1, 0.05, 1], "brightness": 0.6}}],
                children=[obj("BackLightFlare2", (2 * MODELS.TAIL_X, 0, 0), comps=[
                    {"type": "LensFlare", "enabled": False, "fields": {"color": [1, 0.1, 0.05, 1], "brightness": 0.6}}])]),
        ]),
        obj("SitCar", (0, 1.2, L / 2 - 0.3), tag="sitcar",
            comps=[{"type": "BoxCollider", "fields": {"size": [2.4, 0.8, 0.5]}}]),
        obj("ParkingPivot", (0, 0, 0)),
        obj("CenterOfMass", (0, 1.0, -0.3)),
        obj("LookAt", (0, 1.8, 0)),
        obj("DriverView", (-0.6, 2.2, L / 2 - 1.0), rot=(8, 0, 0)),  # a little down: dashboard, wheel and road
        obj("FrontView", (0, 2.6, L / 2 + 9), rot=(10, 180, 0)),
        obj("Afterburner1", (-0.6, 0.6, -L / 2 - 0.3), rot=(90, 0, 0), scale=(0.3, 0.4, 0.3),
            comps=[renderer(2, "Flame")]),
        obj("Afterburner2", (0.6, 0.6, -L / 2 - 0.3), rot=(90, 0, 0), scale=(0.3, 0.4, 0.3),
            comps=[renderer(2, "Flame")]),
    ] + wheel_objs)
    materials = [
        {"name": "Flame", "color": [1, 0.5, 0.1, 1], "emissionColor": [1, 0.45, 0.05, 1]},
    ]
    root["children"].insert(0, obj("Materials", comps=[{"type": "MaterialLibrary", "fields": {"materials": materials}}]))
    return {"object": root}


for i, b in enumerate(BUSES, start=1):
    out = os.path.normpath(os.path.join(here, "..", "..", "content", "prefabs", "bus%d.json" % i))
    with open(out, "w") as f:
        json.dump(bus(i, b), f, indent=1)
        f.write("\n")
    print("wrote", out, "-", b["name"])
