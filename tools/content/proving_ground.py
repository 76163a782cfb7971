#!/usr/bin/env python3
"""Writes content/scenes/proving_ground.json, the test level no menu reaches.

The level holds the level controller with everything it finds by name, the
objective dialog, the pause menu, both outcome screens, a time-trial clock and
a course: a flat pad, a slope, a closed loop of road about 1.5 km long whose
far bend is banked (behind the pad), and north of the pad a city quarter laid
from the city kit (proving_ground_city.py) whose avenue leads to the finish
bay. Walls close the world on every side. Run it again after changing it:

    python3 tools/content/proving_ground.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import proving_ground_city  # noqa: E402
import proving_ground_track  # noqa: E402
from ui_kit import (ACCENT, B, DISABLED, E, PANEL, SHADE, SP, WHITE, base, bind, button, driving_hud,  # noqa: E402,F401
                    icon, icon_button, label, level_canvas, panel, pedal, rect, CD, FD, PM)
RI = "Roster"
def audio(name, clip, loop=False, onEnable=False, volume=1.0):
    return {"name": name, "components": [{"type": "AudioSource", "fields": {"clip": clip, "volume": volume, "loop": loop, "playOnEnable": onEnable}}]}

def mesh_object(name, verts, tris, colour, collider=True, position=(0, 0, 0), colors=None, solid=None):
    """A static mesh drawn and (by default) solid: the collider reads the drawn triangles,
    or has its own, `solid` = (vertices, triangles).
    `colors` (one per vertex) multiply the material's colour."""
    data = {"vertices": [[round(c, 3) for c in v] for v in verts], "indices": tris}
    if colors:
        data["colors"] = [[round(c, 3) for c in col] for col in colors]
    comps = [{"type": "MeshRenderer", "fields": {"meshData": data, "materials": [{"name": name + "Surface"}]}}]
    if solid:
        comps.append({"type": "MeshCollider", "fields": {"vertices": [[round(c, 3) for c in v] for v in solid[0]],
                                                         "triangles": solid[1]}})
    elif collider:
        comps.append({"type": "MeshCollider"})
    materials.append({"name": name + "Surface", "color": colour})
    return {"name": name, "transform": {"position": list(position)}, "components": comps}


def srgb(hexcode):
    return [int(hexcode[i:i + 2], 16) / 255 for i in (1, 3, 5)]


def meadow(x, z):
    """Grass that varies as a mown field does: two greens and a touch of soil in
    slow waves (fixed, so the file is the same every run)."""
    a = 0.5 + 0.5 * math.sin(x * 0.021 + math.sin(z * 0.013) * 2.0)
    b = 0.5 + 0.5 * math.sin(z * 0.027 - x * 0.009 + 1.3)
    grass, leaves, soil = srgb("#7DBA5A"), srgb("#6DB24F"), srgb("#8C6B4A")
    c = [g + (l - g) * a for g, l in zip(grass, leaves)]
    c = [v + (s_ - v) * 0.18 * b * b for v, s_ in zip(c, soil)]
    return [v * (0.92 + 0.08 * b) for v in c]


def quads(cells):
    """Flat quads, each with its own four corners and colour: cells of
    (x0, z0, x1, z1, y, colour)."""
    verts, tris, cols = [], [], []
    for x0, z0, x1, z1, y, col in cells:
        b = len(verts)
        verts += [(x0, y, z0), (x0, y, z1), (x1, y, z1), (x1, y, z0)]
        cols += [col] * 4
        tris += [b, b + 1, b + 2, b, b + 2, b + 3]
    return verts, tris, cols


def pad_surface():
    """The pad: 5 m concrete slabs in two tints, each a little different."""
    cells = []
    for i in range(20):
        for j in range(20):
            x0, z0 = -50 + 5 * i, -50 + 5 * j
            t = 0.86 + 0.05 * ((i + j) % 2) + 0.03 * math.sin(i * 1.7 + j * 2.3)
            warm = 0.015 * math.sin(i * 0.9 - j * 1.3)
            cells.append((x0, z0, x0 + 5, z0 + 5, 0.01, [t + warm, t, t - warm]))
    return quads(cells)


def pad_markings(start):
    """Paint on the pad: the avenue's lane edges and dashed centre line run on
    across it, and a yellow box marks where the bus starts."""
    white, yellow = srgb("#F4F1EA"), srgb("#F2B91E")
    cells = []
    for x in (-3.35, 3.35):
        cells.append((x - 0.15, -50, x + 0.15, 50, 0.02, white))
    for z in range(-48, 50, 9):
        cells.append((-0.075, z, 0.075, z + 3, 0.02, white))
    sx, sz = start[0], start[2]
    w, l = 1.6, 7.5
    for (a, b, c, d) in ((sx - w - 0.1, sz - l, sx - w + 0.1, sz + l), (sx + w - 0.1, sz - l, sx + w + 0.1, sz + l),
                         (sx - w, sz - l - 0.2, sx + w, sz - l), (sx - w, sz + l, sx + w, sz + l + 0.2)):
        cells.append((a, b, c, d, 0.02, yellow))
    return quads(cells)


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


def holed_grid(x0, z0, x1, z1, step, holes):
    """grid() with its lines also along the edges of `holes` (x0, z0, x1, z1
    rectangles) and the cells inside them left out: ground that something
    else lies on everywhere there, which would only be drawn to be hidden."""
    def lines(a0, a1, extra):
        n = int((a1 - a0) / step)
        return sorted({a0 + i * step for i in range(n + 1)} | {e for e in extra if a0 < e < a0 + n * step})
    xs = lines(x0, x1, [v for h in holes for v in (h[0], h[2])])
    zs = lines(z0, z1, [v for h in holes for v in (h[1], h[3])])
    verts = [(x, 0.0, z) for x in xs for z in zs]
    tris = []
    nz = len(zs)
    for i in range(len(xs) - 1):
        for j in range(nz - 1):
            cx, cz = (xs[i] + xs[i + 1]) / 2, (zs[j] + zs[j + 1]) / 2
            if any(h[0] < cx < h[2] and h[1] < cz < h[3] for h in holes):
                continue
            a = i * nz + j
            b, c, d = a + 1, a + nz + 1, a + nz
            tris += [a, b, c, a, c, d]
    used = sorted(set(tris))
    index = {v: k for k, v in enumerate(used)}
    return [verts[v] for v in used], [index[v] for v in tris]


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


# The world: x from -342 to 342, z from -450 to 558 (whole 36 m wall pieces on
# every side); the city quarter fills x -234..234, z 54..558.
WX, WZ0, WZ1 = 342.0, -450.0, 558.0
# Every bus starts in the right-hand lane of the avenue, on the pad, facing the city.
START = [1.75, 0.3, -44]
LOOP_Z = -300.0
LOOP_HALF, LOOP_RADIUS, LOOP_WIDTH = 225.0, 95.0, 12.0
# Short of the straights' ends, where the strip's edges turn into the bends.
LOOP_STRAIGHT_HOLE = LOOP_HALF - 15
PAD = 50.0                       # the pad's half width
SLOPE_X, SLOPE_Z0, SLOPE_LENGTH = [60, 72], -70, 140


def course():
    objs = []
    cx0, cx1, cz0, cz1 = proving_ground_city.bounds()
    # The ground round the city (the city's tiles are their own ground). It
    # is solid everywhere, but not drawn under the pad and the loop's
    # straights, which lie flat on it (and carry what drives there); the
    # slope is an open sheet, seen from below at its side, so it keeps the
    # ground under it.
    def joined(parts):
        verts, tris = [], []
        for v, t in parts:
            tris += [i + len(verts) for i in t]
            verts += v
        return verts, tris
    sides = [grid(-WX, cz0, cx0, cz1, 18), grid(cx1, cz0, WX, cz1, 18)]
    solid = joined([grid(-WX, WZ0, WX, cz0, 18)] + sides)
    holes = [(-PAD, -PAD, PAD, PAD)]
    for zc in (LOOP_Z - LOOP_RADIUS, LOOP_Z + LOOP_RADIUS):
        holes.append((-LOOP_STRAIGHT_HOLE, zc - LOOP_WIDTH / 2, LOOP_STRAIGHT_HOLE, zc + LOOP_WIDTH / 2))
    verts, tris = joined([holed_grid(-WX, WZ0, WX, cz0, 18, holes)] + sides)
    objs.append(mesh_object("Ground", verts, tris, [1, 1, 1], colors=[meadow(x, z) for x, _, z in verts], solid=solid))
    # The pad: a flat, marked square at the start.
    v, t, c = pad_surface()
    objs.append(mesh_object("Pad", v, t, [0.66, 0.66, 0.68], collider=False, colors=c))
    v, t, c = pad_markings(START)
    objs.append(mesh_object("PadMarkings", v, t, [1, 1, 1], collider=False, colors=c))
    # The slope: 10 % up for 60 m, 20 m flat on top, and down again, beside the pad.
    xs = SLOPE_X
    prof = [(0, 0.0), (60, 6.0), (80, 6.0), (SLOPE_LENGTH, 0.0)]
    verts, tris = [], []
    for (z, y) in prof:
        verts.append((xs[0], y, SLOPE_Z0 + z))
        verts.append((xs[1], y, SLOPE_Z0 + z))
    for i in range(len(prof) - 1):
        a, b, c, d = 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3
        tris += [a, c, d, a, d, b]
    objs.append(mesh_object("Slope", verts, tris, [0.85, 0.64, 0.25]))
    # The loop behind the pad: 2 x 450 m straights and two bends of 95 m radius,
    # about 1.5 km. Its far bend is banked: the outer edge 1.5 m above the inner
    # (about 7 deg over 12 m).
    pts, far = loop_points(2 * LOOP_HALF, LOOP_RADIUS, LOOP_Z, 48)
    v, t = strip(pts, LOOP_WIDTH, lambda i: 1.5 if i in far else 0.0)
    objs.append(mesh_object("Loop", v, t, [0.29, 0.31, 0.34]))
    for o in objs:
        o["components"].append({"type": "StaticGeometry"})
    return objs


def edge():
    """Walls round the world (docs/city.md: a wall's road face 0.4 m inside its line)."""
    walls = []
    n = int(2 * WX / 36)
    for k in range(n):
        x = -WX + 18 + 36 * k
        walls.append({"prefab": "prefabs/city/edge_wall.json", "name": "WallN%d" % k,
                      "transform": {"position": [x, 0, WZ1 + 0.4], "rotation": [0, 0, 0]}})
        walls.append({"prefab": "prefabs/city/edge_wall.json", "name": "WallS%d" % k,
                      "transform": {"position": [x, 0, WZ0 - 0.4], "rotation": [0, 180, 0]}})
    for k in range(int((WZ1 - WZ0) / 36)):
        z = WZ0 + 18 + 36 * k
        walls.append({"prefab": "prefabs/city/edge_wall.json", "name": "WallE%d" % k,
                      "transform": {"position": [WX + 0.4, 0, z], "rotation": [0, 90, 0]}})
        walls.append({"prefab": "prefabs/city/edge_wall.json", "name": "WallW%d" % k,
                      "transform": {"position": [-WX - 0.4, 0, z], "rotation": [0, -90, 0]}})
    for name, x, z, yaw in (("CornerNE", 1, 1, 0), ("CornerSE", 1, -1, 90), ("CornerSW", -1, -1, 180), ("CornerNW", -1, 1, -90)):
        walls.append({"prefab": "prefabs/city/edge_corner.json", "name": name,
                      "transform": {"position": [x * (WX + 0.4), 0, (WZ1 + 0.4) if z > 0 else (WZ0 - 0.4)], "rotation": [0, yaw, 0]}})
    return {"name": "Edge", "components": [{"type": "StaticGeometry", "fields": {"cellSize": 108}}], "children": walls}


def finish():
    """The finish: a trigger over the bay and the near lane beside it; the
    first time the driven bus enters it, the level is won."""
    x, z = proving_ground_city.finish_position()
    return {"name": "Finish", "transform": {"position": [x, 0, z]}, "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": True, "center": [3.6, 2, 0], "size": [6.2, 4, 16]}},
        # The driven bus's door opens in the bay and shuts again a few seconds on.
        {"type": "FinishZone", "fields": {"onFinish": [bind("GameplayScript", "GameplayScript", "ShowGameComplete"),
                                                         bind("BusDoor", "BusDoor", "OpenDoor"),
                                                         bind("DoorSound", "AudioSource", "Play")],
                                          "afterFinish": [bind("BusDoor", "BusDoor", "CloseDoor")], "afterSeconds": 4}}],
        "children": [{"name": "Sign", "transform": {"position": [3.6, 6.5, -8.5]},
                      "components": [{"type": "TextMesh", "fields": {"text": "FINISH", "characterSize": 1.6,
                                                                     "anchor": 4, "alignment": 1, "color": [0.95, 0.73, 0.12, 1]}}]}]}


materials = []
objs = []
objs.append({"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 4, -10], "rotation": [15, 0, 0]},
             "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClip": 520}},
                            {"type": "VehicleCameraController", "fields": {"mode": 1, "changeCameraKey": 99}}]})
objs.append({"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light", "fields": {"intensity": 1.0}}]})
objs.extend(course())
objs.append(edge())
city_statics, city_movers, city_counts = proving_ground_city.city()
# Cells of 108 m: the renderer culls object by object inside a cell, so big
# cells only save draws.
objs.append({"name": "City", "components": [{"type": "StaticGeometry", "fields": {"cellSize": 108}}], "children": city_statics})
objs.append({"name": "Street", "components": [{"type": "StaticGeometry", "fields": {"cellSize": 108}}], "children": city_movers})
objs.append(finish())
objs.append({"name": "BusDoor", "components": [{"type": "BusDoor"}]})
# The stretch of ball-run track over the pad: its tiles and pillars merge into
# static cells; what swings, spins and glows draws on its own.
track_statics, track_live, track_length, track_counts = proving_ground_track.track()
materials.extend(proving_ground_track.MATERIALS)
objs.append({"name": "BallRunTrack", "components": [{"type": "StaticGeometry", "fields": {"cellSize": 108}}],
             "children": track_statics})
objs.append({"name": "BallRunHazards", "children": track_live})
# The roster: the five buses of the garage, in order, all parked until the
# roster activates the chosen one. The driving input sits on the roster and is
# aimed at the active bus; the cycling keys stay on here (Page Up, Page Down,
# Tab), as this is the one scene where every bus may be driven.
buses = []
for n in range(1, 6):
    buses.append({"prefab": "prefabs/bus%d.json" % n, "name": "Bus%d" % n, "active": False,
                  "transform": {"position": START},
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
             "components": [{"type": "TextMesh", "fields": {"text": ""}}, {"type": "TimeTrialScript", "fields": {"leveltime": 210}}]})
objs.append(audio("buttonclick", "buttonclick"))
objs.append(audio("GPSound", "level_music", True, True, 0.6))
objs.append(audio("LevelCompleteSound", "LevelCompleteSound"))
objs.append(audio("LevelFailsound", "LevelFailsound"))
# The driven bus's engine under the music, the boost while nitro is held, the
# door at the finish.
engine_sound = audio("EngineSound", "bus_engine", True, True, 0.35)
engine_sound["components"].append({"type": "EngineNote"})  # pitched and louder with the speed
objs.append(engine_sound)
objs.append(audio("NitroSound", "nitro", False, False, 0.8))
objs.append(audio("DoorSound", "bus_door", False, False, 0.9))

# The HUD on the 1280 x 720 reference canvas (ui_kit.driving_hud), the nitro's sound with the nitro.
hud = driving_hud(nitro_sound="NitroSound")
canvas = level_canvas("Objective", "Drive up the avenue to the finish bay before the clock runs out.", hud)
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
print("wrote", os.path.normpath(out), city_counts)
print("ball-run track: %.1f m" % track_length, track_counts)
