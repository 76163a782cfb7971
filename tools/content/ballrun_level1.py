#!/usr/bin/env python3
"""Writes content/scenes/level1.json, the ball-run level with its ten tracks,
content/data/ballrun_level1_routes.json, the racing line the scripted player
rolls on each track, and the table of docs/ballrun-tracks.md.

The level holds one level controller whose `Levels` are the ten tracks (all
inactive until it picks one), the ball with its controller, respawn and
rewind, the follow camera, the HUD and its dialogs, and every sound and
overlay the scripts find by name. The tracks float over a sea with a few
islands and clouds. Run it again after changing it (the output is the same
byte for byte on every run):

    python3 tools/content/ballrun_level1.py [out_dir]
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ballrun_level1_ui as ui  # noqa: E402
from ballrun_level1_tracks import Track  # noqa: E402

# Per track: the time limit of the level table, which teleport destination
# and which crate it uses, and how many straight cells pad it out to a run
# of about the wanted length.
LIMITS = [90, 150, 180, 180, 240, 300, 360, 420, 480, 540]
TELEPORT = {0: 0, 2: 1, 6: 2, 7: 3, 8: 4, 9: 5}
CRATE = {1: 0, 3: 1, 4: 2, 5: 3, 6: 4}
PAD = [9, 22, 36, 24, 38, 84, 112, 162, 158, 205]
ROW = [9, 10, 10, 11, 11, 12, 12, 13, 13, 14]
HAZARD_CYCLE = ["hammer", "laser", "fail", "deadly", "hurdle"]
STAR1, STAR2, STAR3 = 30, 15, 1


def features(k):
    """What track k (0-based) holds, in the order it comes."""
    hazards = [HAZARD_CYCLE[(i + k) % len(HAZARD_CYCLE)] for i in range(3 + (k + 1))]
    beams = 0 if k < 2 else 1 + k // 4
    jets = 1 + k // 4 if k else 0  # the first track stays on its tiles
    out = []
    rest = ["coins1", "up"] + ["beam", "jet", "coins2", "down", "up", "coins1", "down"] * 3
    rest = rest[:2 + 2 * (beams + jets + 1 + k // 3)]
    # The teleport and the ball change come halfway, once the track has warmed up.
    for extra, table in (("teleport", TELEPORT), ("change", CRATE)):
        if k in table:
            rest.insert(len(rest) // 2, extra)
    while rest.count("beam") > beams:
        rest.remove("beam")
    while rest.count("jet") > jets:
        rest.remove("jet")
    while rest.count("jet") < jets:
        rest.insert(len(rest) - 1, "jet")
    # Interleave: hazards spread through the track, pickups and pieces between them.
    n = max(len(hazards), len(rest))
    for i in range(n):
        if i < len(rest):
            out.append(rest[i])
        if i < len(hazards):
            out.append(hazards[i])
        if i % 3 == 2:
            out.append("checkpoint")
    return out


SIZE = {"coins1": 2, "coins2": 2, "hammer": 1, "laser": 2, "fail": 3, "deadly": 3, "hurdle": 2, "checkpoint": 1,
        "teleport": 1, "change": 3, "jet": 5, "up": 1, "down": 1, "pad": 1}


def lay(k, origin):
    t = Track(k, origin)
    t.start()
    t.S(2)
    t.rewind_after = len(t.route)
    feats = features(k)
    pads = PAD[k]
    gaps = len(feats) + 1
    row_len, in_row = ROW[k], 3
    jet_n = 0
    side = 1

    def room(n):
        nonlocal in_row
        if in_row + n > row_len:
            while in_row < row_len:
                t.S(1)
                in_row += 1
            uturn()
        in_row += n

    def uturn():
        nonlocal in_row
        turn = t.R if t.h == 0 else t.L
        turn()
        t.S(2)
        turn()
        in_row = 0

    for i, f in enumerate(feats):
        share = pads // gaps + (1 if i < pads % gaps else 0)
        for _ in range(share):
            room(1)
            t.S(1)
        if f == "beam":
            n = 2 + k // 2
            room(n + 2)
            t.B(n)
            continue
        room(SIZE[f])
        if f == "coins1":
            t.coins(2, 1)
        elif f == "coins2":
            t.coins(2, 2)
        elif f == "hammer":
            t.hammer()
        elif f == "laser":
            t.laser()
        elif f == "fail":
            t.fail_zone(side)
            side = -side
        elif f == "deadly":
            t.deadly(side)
            side = -side
        elif f == "hurdle":
            t.hurdle()
        elif f == "checkpoint":
            t.K()
        elif f == "teleport":
            t.teleport(TELEPORT[k], (4, 0, 1))
            in_row = 0
        elif f == "change":
            t.change(CRATE[k])
        elif f == "jet":
            t.jet(danger=jet_n % 2 == 1)
            jet_n += 1
        elif f == "up":
            t.U()
        elif f == "down":
            t.D()
    # Back down to the start's height before the finish, a ramp at a time.
    while t.y > 0:
        room(1)
        t.D()
    room(3)
    t.finish()
    return t


# Where each track lies: side by side, so the sky around each is its own.
def origin(k):
    return (k * 400.0 - 1800.0, 0.0, -40.0)


def sea_and_islands():
    """The backdrop far below the tracks: a sea, low islands, clouds."""
    sea = {"vertices": [[-3000, 0, -3000], [-3000, 0, 3000], [3000, 0, 3000], [3000, 0, -3000]],
           "indices": [0, 1, 2, 0, 2, 3]}
    objs = [{"name": "Sea", "transform": {"position": [0, -60, 0]},
             "components": [{"type": "MeshRenderer", "fields": {"meshData": sea, "materials": [{"name": "Sea"}],
                                                                "castShadows": False}}]}]
    # Islands: flattened spheres of grass with a sand rim, spread round the tracks.
    spots = [(-2100, 300, 260), (-1500, -380, 200), (-900, 420, 320), (-300, -300, 240), (200, 460, 280),
             (700, -420, 220), (1300, 360, 300), (1900, -260, 260), (2300, 420, 200), (-2300, -300, 220)]
    for i, (x, z, r) in enumerate(spots):
        objs.append({"name": "Island%d" % (i + 1), "transform": {"position": [x, -62, z], "scale": [r, 28 + i % 3 * 8, r * 0.8]},
                     "components": [{"type": "MeshRenderer", "fields": {"shape": 1, "materials": [{"name": "Grass"}],
                                                                        "castShadows": False}}],
                     "children": [{"name": "Beach", "transform": {"position": [0, -0.02, 0], "scale": [1.08, 0.8, 1.08]},
                                   "components": [{"type": "MeshRenderer", "fields": {"shape": 1, "materials": [{"name": "Sand"}],
                                                                                      "castShadows": False}}]}]})
    # Clouds: clusters of soft white blobs, below and beside the tracks.
    for i in range(18):
        x = -2200 + i * 260
        z = (-1) ** i * (120 + (i * 37) % 140)
        y = -30 + (i * 13) % 50
        puffs = []
        for j, (dx, dy, s) in enumerate(((0, 0, 14), (12, -3, 10), (-11, -4, 9), (5, 5, 8))):
            puffs.append({"name": "Puff%d" % (j + 1), "transform": {"position": [dx, dy, 0], "scale": [s * 1.6, s * 0.8, s]},
                          "components": [{"type": "MeshRenderer", "fields": {"shape": 1, "materials": [{"name": "Cloud"}],
                                                                             "castShadows": False}}]})
        objs.append({"name": "Cloud%d" % (i + 1), "transform": {"position": [x, y, z]}, "children": puffs})
    return objs


MATERIALS = [
    {"name": "Sea", "color": "#3A8CC4"},
    {"name": "Grass", "color": "#7DBA5A"},
    {"name": "Sand", "color": "#EAD9B8"},
    {"name": "Cloud", "color": "#FFFFFF", "emissionColor": [0.6, 0.62, 0.66, 1]},
    {"name": "FailGlow", "color": "#E040FB", "emissionColor": [0.7, 0.1, 0.8, 1]},
    {"name": "DangerGlow", "color": "#E040FB", "emissionColor": [0.55, 0.05, 0.6, 1]},
    {"name": "SkyWorld", "shader": "sky", "color": "#5AA9E6"},
]


def sound(name, clip, loop=False, on_enable=False):
    return {"name": name, "components": [{"type": "AudioSource", "fields": {"clip": clip, "loop": loop,
                                                                            "playOnEnable": on_enable}}]}


def build():
    tracks = [lay(k, origin(k)) for k in range(10)]
    spawn = [None] * 6
    crates = [None] * 5
    for t in tracks:
        for i, p in t.spawn:
            spawn[i] = p
        if t.crate:
            crates[t.crate[0]] = t.crate[1]
    assert all(spawn) and all(crates)
    objs = [{"name": "Materials", "components": [{"type": "MaterialLibrary", "fields": {"materials": MATERIALS}}]},
            {"name": "Sky", "components": [{"type": "Sky", "fields": {"material": {"name": "SkyWorld"},
                                                                      "ambientColor": "#9CC8EE", "ambientIntensity": 0.35}}]},
            {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
             "components": [{"type": "Light", "fields": {"color": "#FFF3DD", "intensity": 1.0}}]}]
    popups = [{"prefab": "prefabs/ballrun/coin_popup.json", "name": "CoinsPopUpText",
               "transform": {"position": [0, 1.1, 4]}},
              {"prefab": "prefabs/ballrun/checkpoint_popup.json", "name": "CheckPointPopUpText",
               "transform": {"position": [0, 0.6, 4]}}]
    objs.append({"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 3, -6], "rotation": [18, 0, 0]},
                 "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClip": 1500}},
                                # Behind the ball, turned by the pivot's quarter turns and not by the ball's spin.
                                {"type": "SmoothFollow", "fields": {"target": "Ball", "headingFrom": "Ball/pivot",
                                                                    "distance": 6.5, "height": 3.2, "lookHeight": 0.8,
                                                                    "positionDamping": 6, "headingDamping": 5}},
                                {"type": "CameraShake", "enabled": False, "fields": {"amplitude": 0.25, "duration": 0,
                                                                                     "shakeOnEnable": True}},
                                {"type": "CamTransformScript", "fields": {"Ball": "Ball"}}],
                 "children": popups})
    objs.append({"name": "BallCameraAnim", "active": False, "transform": {"position": [0, 4, -8]},
                 "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "farClip": 1500, "depth": 3}},
                                {"type": "SmoothFollow", "fields": {"target": "Ball", "distance": 4, "height": 1.6,
                                                                    "lookHeight": 0.2, "headingDamping": 0}}]})
    objs.append({"prefab": "prefabs/ballrun/change_burst.json", "name": "ChangeBallParticle",
                 "transform": {"position": [0, -500, 0]}})
    s0 = tracks[0].start_pos
    objs.append({"prefab": "prefabs/ballrun/ball_candy.json", "name": "Ball", "active": False,
                 "transform": {"position": list(s0)},
                 "components": [
                     {"type": "playercontroller", "fields": {
                         "speed": 6, "levelscrate": crates, "materials": [{"name": "BallCandy"}, {"name": "BallNeon"}],
                         "spawnpos": spawn, "coinstext": "Canvas/Hud/Coins/Text",
                         "CoinsPopUpText": "Main Camera/CoinsPopUpText",
                         "CheckPointPopUpText": "Main Camera/CheckPointPopUpText",
                         "BallCameraAnim": "BallCameraAnim", "changeBallParticle": "ChangeBallParticle"}},
                     {"type": "RsetScript", "fields": {"maincamera": "Main Camera"}}]})
    objs.append({"name": "TimeLord", "components": [{"type": "TimeLord", "fields": {"target": "Ball"}}]})
    levels = []
    for t in tracks:
        levels.append({"name": "Track %d" % (t.k + 1), "active": False, "children": t.pieces})
    objs.append({"name": "Levels", "children": levels})
    objs += sea_and_islands()
    for name, clip, loop, on in (("buttonclick", "buttonclick", False, False), ("GPSound", "level_music", True, True),
                                 ("LevelCompleteSound", "LevelCompleteSound", False, False),
                                 ("LevelFailsound", "LevelFailsound", False, False),
                                 ("PortalSound", "PortalSound", False, False), ("coinspick", "coinspick", False, False),
                                 ("LazerSound", "LazerSound", False, False),
                                 ("BallChangeSound", "BallChangeSound", False, False),
                                 ("BoxHitSound", "BoxHitSound", False, False),
                                 ("checkpointsound", "checkpointsound", False, False)):
        objs.append(sound(name, clip, loop, on))
    objs.append(ui.canvas())
    objs.append({"name": "GameplayScript", "components": [
        {"type": "GameplayScript", "fields": {
            "GameButtons": ["Canvas/Hud/" + b for b in ui.GAME_BUTTONS],
            "TimeText": "Canvas/Hud/TimeText", "LevelTime": 90, "leveltext": "Canvas/Hud/LevelText",
            "GameCompleteDialog": ui.CD, "GameFailDialog": ui.FD, "RewardText": ui.CD + "/RewardText",
            "star1": STAR1, "star2": STAR2, "star3": STAR3,
            "Levelballposition": [list(t.start_pos) for t in tracks], "pausedialouge": ui.PM,
            "Levels": ["Levels/Track %d" % (t.k + 1) for t in tracks], "Ball": "Ball"}},
        {"type": "LevelManagerScript"}]})
    scene = {"scene": "Level1", "objects": objs}
    routes = {"tracks": [{"track": t.k + 1, "limit": LIMITS[t.k], "rewindAfter": t.rewind_after, "steps": t.route}
                         for t in tracks]}
    return scene, routes, tracks


# --- output ---------------------------------------------------------------
def dumps(v, indent=0):
    """JSON with one line per small object (a piece, a component), so the
    file reads one track piece per line and diffs stay local."""
    flat = json.dumps(v, separators=(", ", ": "))
    if len(flat) + indent <= 118 or not isinstance(v, (dict, list)):
        return flat
    pad = " " * (indent + 1)
    if isinstance(v, dict):
        items = ["%s%s: %s" % (pad, json.dumps(k), dumps(x, indent + 1 + len(json.dumps(k)) + 2).lstrip())
                 for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dumps(x, indent + 1) for x in v]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


HAZARDS = ["hammer", "laser switch", "hurdle", "fail zone", "deadly obstacle", "danger jet path"]
COLUMNS = ["coin", "bonus coin", "hammer", "laser switch", "hurdle", "fail zone", "deadly obstacle", "jet path",
           "danger jet path", "teleport", "ball change", "crate", "beam", "checkpoint", "finish"]


def table(tracks):
    lines = ["| Track | Limit (s) | Length (m) | Turns | Height changes | Hazards | " + " | ".join(COLUMNS) + " |",
             "|" + "---|" * (6 + len(COLUMNS))]
    for t in tracks:
        hz = sum(t.counts.get(h, 0) for h in HAZARDS)
        lines.append("| %d | %d | %d | %d | %d | %d | " % (t.k + 1, LIMITS[t.k], round(t.length), t.turns, t.heights, hz)
                     + " | ".join(str(t.counts.get(c, 0)) for c in COLUMNS) + " |")
    return "\n".join(lines) + "\n"


DOC = """# Ball-run tracks

"Level1" holds the ten ball-run tracks. Generated by
`tools/content/ballrun_level1.py` (with `ballrun_level1_tracks.py`, the
turtle that lays the kit's pieces, and `ballrun_level1_ui.py`, the canvas);
do not edit the scene by hand.

@TABLE@
"""


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else root
    scene, routes, tracks = build()
    files = {
        "content/scenes/level1.json": dumps(scene) + "\n",
        "content/data/ballrun_level1_routes.json": dumps(routes) + "\n",
    }
    files["docs/ballrun-tracks.md"] = DOC.replace("@TABLE@", table(tracks))
    for rel, text in files.items():
        path = os.path.join(out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
