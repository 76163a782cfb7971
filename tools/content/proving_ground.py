#!/usr/bin/env python3
"""Writes content/scenes/proving_ground.json, the test level no menu reaches.

The level holds the level controller with everything it finds by name, the
objective dialog, the pause menu, both outcome screens, a time-trial clock and
a course: a flat pad, a slope, and a closed loop of road about 1.5 km long
whose far bend is banked. Run it again after changing it:

    python3 tools/content/proving_ground.py
"""
import json
import math
import os
def rect(ax, ay, x, y, w, h, stretch=False):
    if stretch:
        return {"type": "UiRect", "fields": {"anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5], "anchoredPosition": [0,0], "sizeDelta": [0,0]}}
    return {"type": "UiRect", "fields": {"anchorMin": [ax,ay], "anchorMax": [ax,ay], "pivot": [0.5,0.5], "anchoredPosition": [x,y], "sizeDelta": [w,h]}}
def label(name, text, ax, ay, x, y, w=300, h=60, size=32, enabled=True, active=True):
    o = {"name": name, "components": [rect(ax,ay,x,y,w,h), {"type": "TextLabel", "enabled": enabled, "fields": {"text": text, "fontSize": size}}]}
    if not active: o["active"] = False
    return o
def button(name, text, ax, ay, x, y, bindings, w=220, h=70, active=True, children=None):
    o = {"name": name, "components": [rect(ax,ay,x,y,w,h), {"type": "Image", "fields": {"color": [0.15,0.35,0.7,0.9]}},
          {"type": "Button", "fields": {"onClick": bindings}}],
         "children": [label("Label", text, 0.5, 0.5, 0, 0, w, h, 28)] + (children or [])}
    if not active: o["active"] = False
    return o
def pedal(name, text, ax, ay, x, y, w, h, down, up):
    """A control held down: press and release bindings, as a finger on a pedal."""
    return {"name": name, "components": [rect(ax,ay,x,y,w,h), {"type": "Image", "fields": {"color": [1,1,1,0.6]}},
            {"type": "PointerTrigger", "fields": {"onPointerDown": [down], "onPointerUp": [up]}}],
            "children": [label("Label", text, 0.5, 0.5, 0, 0, w, h, 28)]}
RI = "Roster"
def bind(target, typ, op, arg=None):
    b = {"target": target, "type": typ, "op": op}
    if arg is not None: b["arg"] = arg
    return b
def panel(name, active, children, comps=None, color=[0,0,0,0.75]):
    return {"name": name, "active": active, "components": [rect(0,0,0,0,0,0,True), {"type": "Image", "fields": {"color": color}}] + (comps or []), "children": children}
def audio(name, clip, loop=False, onEnable=False):
    return {"name": name, "components": [{"type": "AudioSource", "fields": {"clip": clip, "loop": loop, "playOnEnable": onEnable}}]}

def mesh_object(name, verts, tris, colour, collider=True, position=(0, 0, 0)):
    """A static mesh drawn and (by default) solid: the collider reads the drawn triangles."""
    comps = [{"type": "MeshRenderer", "fields": {
        "meshData": {"vertices": [[round(c, 3) for c in v] for v in verts], "indices": tris},
        "materials": [{"name": name + "Surface"}]}}]
    if collider:
        comps.append({"type": "MeshCollider"})
    materials.append({"name": name + "Surface", "color": colour})
    return {"name": name, "transform": {"position": list(position)}, "components": comps}


def grid(x0, z0, x1, z1, step, y=0.0):
    """A flat grid of quads, front side up (clockwise seen from above)."""
    verts, tris = [], []
    nx, nz = int((x1 - x0) / step), int((z1 - z0) / step)
    for i in range(nx + 1):
        for j in range(nz + 1):
            verts.append((x0 + i * step, y, z0 + j * step))
    for i in range(nx):
        for j in range(nz):
            a = i * (nz + 1) + j
            b, c, d = a + 1, a + nz + 2, a + nz + 1
            tris += [a, b, c, a, c, d]
    return verts, tris


def strip(points, width, bank_of):
    """A road along `points` (x, z); bank_of(i) gives the outer edge's rise in metres."""
    verts, tris = [], []
    n = len(points)
    for i, (x, z) in enumerate(points):
        nxp, nzp = points[(i + 1) % n]
        pxp, pzp = points[(i - 1) % n]
        dx, dz = nxp - pxp, nzp - pzp
        length = math.hypot(dx, dz)
        # Left of the direction of travel, in our frame (x right, z forward).
        lx, lz = -dz / length, dx / length
        rise = bank_of(i)
        verts.append((x + lx * width / 2, 0.02, z + lz * width / 2))
        verts.append((x - lx * width / 2, 0.02 + rise, z - lz * width / 2))
    for i in range(n):
        a, b = 2 * i, 2 * i + 1
        c, d = 2 * ((i + 1) % n), 2 * ((i + 1) % n) + 1
        # The loop runs counter-clockwise seen from above, so the right-hand
        # edge (b, d) is the outside of every bend.
        tris += [a, c, d, a, d, b]
    return verts, tris


def loop_points(straight, radius, centre_z, segments):
    """A stadium loop, counter-clockwise seen from above, and the indexes of its far bend."""
    pts, far = [], []
    half = straight / 2
    # near straight, along +x at z = centre_z - radius
    for k in range(4):
        pts.append((-half + straight * k / 4, centre_z - radius))
    # right bend around (half, centre_z)
    for k in range(segments):
        a = -math.pi / 2 + math.pi * k / segments
        pts.append((half + radius * math.cos(a), centre_z + radius * math.sin(a)))
    # far straight back along -x
    for k in range(4):
        pts.append((half - straight * k / 4, centre_z + radius))
    # left bend, banked
    for k in range(segments):
        a = math.pi / 2 + math.pi * k / segments
        far.append(len(pts))
        pts.append((-half + radius * math.cos(a), centre_z + radius * math.sin(a)))
    return pts, set(far)


def course():
    objs = []
    v, t = grid(-300, -100, 300, 700, 50)
    objs.append(mesh_object("Ground", v, t, [0.32, 0.45, 0.28]))
    # The pad: a flat, marked square at the start.
    v, t = grid(-50, -50, 50, 50, 25, 0.01)
    objs.append(mesh_object("Pad", v, t, [0.55, 0.55, 0.58], collider=False))
    # The slope: 10 % up for 60 m, 20 m flat on top, and down again, beside the pad.
    xs = [60, 72]
    prof = [(0, 0.0), (60, 6.0), (80, 6.0), (140, 0.0)]
    verts, tris = [], []
    for (z, y) in prof:
        verts.append((xs[0], y, -70 + z))
        verts.append((xs[1], y, -70 + z))
    for i in range(len(prof) - 1):
        a, b, c, d = 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3
        tris += [a, c, d, a, d, b]
    objs.append(mesh_object("Slope", verts, tris, [0.6, 0.5, 0.35]))
    # The loop: 2 x 450 m straights and two bends of 95 m radius: about 1.5 km.
    # Its far bend is banked: the outer edge 1.5 m above the inner (about 7 deg over 12 m).
    pts, far = loop_points(450, 95, 200, 48)
    v, t = strip(pts, 12, lambda i: 1.5 if i in far else 0.0)
    objs.append(mesh_object("Loop", v, t, [0.25, 0.25, 0.27]))
    return objs


materials = []
PM = "Canvas/PausePanel"
objs = []
objs.append({"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 4, -10], "rotation": [15, 0, 0]},
             "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClip": 2000}},
                            {"type": "VehicleCameraController", "fields": {"mode": 1, "changeCameraKey": 99}}]})
objs.append({"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light", "fields": {"intensity": 1.0}}]})
objs.extend(course())
# The roster: the five buses of the garage, in order, all parked until the
# roster activates the chosen one. The driving input sits on the roster and is
# aimed at the active bus; the cycling keys stay on here (Page Up, Page Down,
# Tab), as this is the one scene where every bus may be driven.
buses = []
for n in range(1, 6):
    buses.append({"prefab": "prefabs/bus%d.json" % n, "name": "Bus%d" % n, "active": False,
                  "transform": {"position": [-24 + 12 * (n - 1), 0.3, -20]},
                  "overrides": [{"path": "", "component": "VehicleNitro",
                                 "fields": {"MainCameraController": "Main Camera"}}]})
objs.append({"name": "Cars", "tag": "Cars", "children": buses})
objs.append({"name": "Roster", "components": [
    {"type": "VehicleManagerScript", "fields": {"Cars": ["Cars/Bus%d" % n for n in range(1, 6)]}},
    {"type": "VehicleManager", "fields": {"cameraController": "Main Camera", "vehicles": [None] * 5,
                                          "previousVehicleKey": 280, "nextVehicleKey": 281, "alternateNextVehicleKey": 9}},
    {"type": "VehicleStandardInput", "fields": {"continuousForwardAndReverse": True, "cameramaxval": 14,
                                                "cameraminval": 8, "drifton": "Canvas/Hud/Drift/On"}}]})
objs.append({"name": "Levels", "children": [{"name": "Track %d" % (i+1), "active": False} for i in range(10)]})
objs.append({"name": "TimeTrialClock", "transform": {"position": [0, 5, 20]},
             "components": [{"type": "TextMesh", "fields": {"text": ""}}, {"type": "TimeTrialScript", "fields": {"leveltime": 600}}]})
objs.append(audio("buttonclick", "click"))
objs.append(audio("GPSound", "music", True, True))
objs.append(audio("LevelCompleteSound", "level_complete"))
objs.append(audio("LevelFailsound", "level_failed"))

hud = {"name": "Hud", "components": [rect(0,0,0,0,0,0,True)], "children": [
    label("TimeText", "", 0.5, 1, 0, -40, 240, 60, 40),
    label("LevelText", "", 0, 1, 160, -40, 280, 60, 32),
    button("PauseButton", "II", 1, 1, -60, -50, [bind(PM, "PauseMenuScript", "PauseButtonClicked"),
                                                 bind("GameplayScript", "GameplayScript", "pausebuttonclicked")], 80, 80),
    pedal("LeftButton", "<", 0, 0, 110, 150, 140, 140, bind(RI, "VehicleStandardInput", "SetSteerInput", -1.0),
          bind(RI, "VehicleStandardInput", "SetSteerInput", 0.0)),
    pedal("RightButton", ">", 0, 0, 280, 150, 140, 140, bind(RI, "VehicleStandardInput", "SetSteerInput", 1.0),
          bind(RI, "VehicleStandardInput", "SetSteerInput", 0.0)),
    {"name": "Steering", "active": False, "components": [rect(0,0,200,190,260,260),
        {"type": "Image", "fields": {"color": [1,1,1,1], "sprite": "steering_wheel"}},
        {"type": "SteeringWheel", "fields": {"UI_Element": "Canvas/Hud/Steering", "InputController": RI}}]},
    pedal("Accelerator", "GO", 1, 0, -110, 160, 150, 220, bind(RI, "VehicleStandardInput", "SetRaceInput", 1.0),
          bind(RI, "VehicleStandardInput", "SetRaceInput", 0.0)),
    pedal("Brake", "STOP", 1, 0, -280, 130, 150, 160, bind(RI, "VehicleStandardInput", "brakedown"),
          bind(RI, "VehicleStandardInput", "brakeup")),
    pedal("Nitro", "N2O", 1, 0, -110, 340, 110, 110, bind("Cars/Bus1", "VehicleNitro", "NitroButtonClickedDown1"),
          bind("Cars/Bus1", "VehicleNitro", "NitroButtonClickedUp1")),
    button("Drift", "Drift", 1, 0, -280, 300, [bind(RI, "VehicleStandardInput", "DriftButtonClicked")], 140, 70,
           children=[{"name": "On", "active": False, "components": [rect(1,1,-10,-10,20,20), {"type": "Image", "fields": {"color": [0.2,0.9,0.3,1]}}]}]),
    button("Camera", "View", 1, 1, -170, -50, [bind("Main Camera", "VehicleCameraController", "CameraButtonClicked")], 110, 80),
    button("Reset", "Reset", 1, 1, -280, -50, [bind(RI, "VehicleStandardInput", "ResetCar")], 110, 80),
    {"name": "Speedometer", "components": [rect(0.5,0,0,110,200,200), {"type": "Image", "fields": {"color": [0,0,0,0.5]}},
        {"type": "SpeedMeter", "fields": {"busSpeedText": "Canvas/Hud/Speedometer/Digits", "needle": "Canvas/Hud/Speedometer/Needle"}}],
     "children": [label("Digits", "0", 0.5, 0.5, 0, -30, 160, 50, 40),
                  {"name": "Needle", "components": [rect(0.5,0.5,0,0,8,90), {"type": "Image", "fields": {"color": [1,0.3,0.2,1]}}]}]},
]}
option = lambda name, text, y, op, tick: button(name, text, 0.5, 0.5, 0, y, [bind(PM, "PauseMenuScript", op)], 360, 70,
        children=[{"name": tick, "active": tick == "ButtonsTick", "components": [rect(1,0.5,-30,0,40,40), {"type": "Image", "fields": {"color": [0.2,0.9,0.3,1]}}]}])
pause = panel("PausePanel", False, [
    label("Title", "Paused", 0.5, 1, 0, -80, 400, 80, 56),
    button("Resume", "Resume", 0.5, 0.5, -250, 120, [bind(PM, "PauseMenuScript", "ResumeButtonClicked")]),
    button("Restart", "Restart", 0.5, 0.5, 0, 120, [bind(PM, "PauseMenuScript", "RestartButtonClicked")]),
    button("Home", "Home", 0.5, 0.5, 250, 120, [bind(PM, "PauseMenuScript", "HomeButtonClicked")]),
    option("SteeringOption", "Steering wheel", 20, "SteeringOptionClicked", "SteeringTick"),
    option("ButtonsOption", "Left and right buttons", -60, "ButtonsOptionClicked", "ButtonsTick"),
    option("TiltOption", "Tilt", -140, "TiltOptionClicked", "TiltTick"),
], [{"type": "PauseMenuScript", "fields": {"PauseDialog": PM, "buttonsTick": PM + "/ButtonsOption/ButtonsTick",
      "steeringTick": PM + "/SteeringOption/SteeringTick", "TiltTick": PM + "/TiltOption/TiltTick",
      "LeftButton": "Canvas/Hud/LeftButton", "RightButton": "Canvas/Hud/RightButton", "Steering": "Canvas/Hud/Steering"}}])
CD = "Canvas/LevelComplete"
complete = panel("LevelComplete", False, [
    label("Title", "Route complete!", 0.5, 1, 0, -90, 600, 90, 60),
    {"name": "Stars", "components": [rect(0.5,0.5,0,120,600,120)], "children": [
        {"name": "Star%d" % (i+1), "active": False, "components": [rect(0.5,0.5,(i-1)*140,0,110,110), {"type": "Image", "fields": {"color": [1,0.85,0.1,1]}}]} for i in range(3)]},
    label("RewardText", "0", 0.5, 0.5, 0, 0, 300, 60, 36),
    button("Next", "Next", 0.5, 0.5, 150, -150, [bind(CD, "GameCompleteScript", "NextButtonClicked")]),
    button("Home", "Home", 0.5, 0.5, -150, -150, [bind(CD, "GameCompleteScript", "HomeButtonClicked")]),
], [{"type": "GameCompleteScript", "fields": {"stars": [CD + "/Stars/Star1", CD + "/Stars/Star2", CD + "/Stars/Star3"]}}])
FD = "Canvas/LevelFail"
fail = panel("LevelFail", False, [
    label("Title", "Out of time", 0.5, 1, 0, -90, 600, 90, 60),
    button("Restart", "Restart", 0.5, 0.5, 150, -100, [bind(FD, "GameFailScript", "RestartButtonClicked")]),
    button("Home", "Home", 0.5, 0.5, -150, -100, [bind(FD, "GameFailScript", "HomeButtonClicked")]),
], [{"type": "GameFailScript"}])
OD = "Canvas/ObjectiveDialog"
objective = panel("ObjectiveDialog", True, [
    label("Title", "Objective", 0.5, 1, 0, -100, 600, 80, 56),
    label("Text", "Drive the bus around the proving ground before the clock runs out.", 0.5, 0.5, 0, 40, 900, 120, 32),
    button("OkButton", "OK", 0.5, 0.5, 0, -120, [bind(OD, "ObjectiveDialogScript", "OkButtonClicked")]),
], [{"type": "ObjectiveDialogScript", "fields": {"ObjectiveDialog": OD, "ok": OD + "/OkButton"}}])
wait = {"name": "please wait", "components": [rect(0,0,0,0,0,0,True), {"type": "Image", "enabled": False, "fields": {"color": [0,0,0,0.8]}}],
        "children": [label("Spinner", "Please wait...", 0.5, 0.5, 0, 0, 400, 80, 40, active=False)]}
canvas = {"name": "Canvas", "layer": 5, "components": [rect(0,0,0,0,0,0,True)], "children": [
    hud, label("LevelEnd", "Level complete", 0.5, 0.5, 0, 150, 700, 100, 64, enabled=False),
    label("LevelFailed", "Level failed", 0.5, 0.5, 0, 150, 700, 100, 64, enabled=False),
    objective, pause, complete, fail, wait]}
objs.append(canvas)
objs.append({"name": "GameplayScript", "components": [
    {"type": "GameplayScript", "fields": {
        "GameButtons": ["Canvas/Hud/PauseButton", "Canvas/Hud/LeftButton", "Canvas/Hud/RightButton",
                        "Canvas/Hud/Accelerator", "Canvas/Hud/Brake", "Canvas/Hud/Nitro", "Canvas/Hud/Drift",
                        "Canvas/Hud/Camera", "Canvas/Hud/Reset", "Canvas/Hud/Speedometer"],
        "TimeText": "Canvas/Hud/TimeText", "LevelTime": 120, "leveltext": "Canvas/Hud/LevelText",
        "GameCompleteDialog": CD, "GameFailDialog": FD, "RewardText": CD + "/RewardText",
        "star1": 60, "star2": 40, "star3": 20,
        "Levelballposition": [[0, 0, 0]] * 10, "pausedialouge": PM,
        "Levels": ["Levels/Track %d" % (i+1) for i in range(10)], "Ball": "Cars"}},
    {"type": "LevelManagerScript"}]})
objs.insert(0, {"name": "Materials", "components": [{"type": "MaterialLibrary", "fields": {"materials": materials}}]})
out = os.path.join(os.path.dirname(__file__), "..", "..", "content", "scenes", "proving_ground.json")
with open(out, "w") as f:
    json.dump({"scene": "Proving Ground", "objects": objs}, f, indent=1)
    f.write("\n")
print("wrote", os.path.normpath(out))
