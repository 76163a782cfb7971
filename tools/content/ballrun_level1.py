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
    {"name": "DangerJet", "color": "#F5A8FF", "emissionColor": [0.12, 0.0, 0.14, 1]},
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
                                                                                     "shakeOnEnable": True}}],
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
                         "speed": 6, "levelscrate": crates, "materials": [{"name": "BallCandy"}, {"name": "BallLemon"}],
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
    # After the level controller, whose first frame puts the ball on its track.
    objs.append({"name": "CameraStart", "components": [{"type": "CamTransformScript", "fields": {"Ball": "Ball"}}]})
    scene = {"scene": "Level1", "objects": objs}
    routes = {"tracks": [{"track": t.k + 1, "limit": LIMITS[t.k], "rewindAfter": t.rewind_after, "steps": t.route}
                         for t in tracks]}
    return scene, routes, tracks


# --- output ---------------------------------------------------------------
def dumps(v, indent=0):
    """JSON with one line per small object (a piece, a component), so the
    file reads one track piece per line and diffs stay local."""
    flat = json.dumps(v, separators=(", ", ": "))
    if len(flat) <= 150 or not isinstance(v, (dict, list)):
        return flat
    pad = " " * (indent + 1)
    if isinstance(v, dict):
        items = ["%s%s: %s" % (pad, json.dumps(k), dumps(x, indent + 1)) for k, x in v.items()]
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

"Level1" holds the ten ball-run tracks of the campaign; the level controller
activates the one "CurrentLevel" names (0 to 9). It is generated, with the
racing line of each track (`content/data/ballrun_level1_routes.json`) and the
table below, by `tools/content/ballrun_level1.py` (`ballrun_level1_tracks.py`
lays the kit's pieces, `ballrun_level1_ui.py` the canvas); do not edit the
outputs by hand. `tools/content/regenerate.sh` checks them.

## How a track is laid

A turtle walks the kit's 4 m grid: straights, quarter bends (each with its
rail on the outer edge), ramps of 1 m up and down, narrow beams between two
funnels. Rows run back and forth, joined by U-turns of two bends, so every
track turns at least four times; no cell is laid twice. Hazards and pickups
lay their own tiles:

- coins: two straights with a coin each, on alternate sides; "bonus" coins
  are the second kind, counted on their own (`CoinScript`, the star counter
  under the coins in the HUD);
- hammer: swinging across a straight; wait for the head to swing out and go;
- laser switch: the switch stops the ball while the gate's laser fires, then
  the gate is open;
- hurdle: a block hanging over the lane drops as the ball passes its trigger;
  a side tile lets the ball pass beside it;
- fail zone: a glowing magenta strip over half a straight, and deadly
  obstacle: a glowing orb on one side; a lead-in straight moves the line over
  first and a straight after lets it come back;
- jet path: a platform that carries the ball 12 m on and 2 m up over the void
  (the danger kind is tagged so, for the same ride);
- teleport: the pad sends the ball to the track's `spawnpos` entry, a new row
  1 m higher; ball change: the gate changes the ball's look and releases the
  crate two cells on, which drops beside the line;
- checkpoints every few features; "Start" under the ball's start (the
  respawn point sits at the ball's centre height, so a fall puts it back on
  the tile); the finish gate with two straights behind it.

The tracks float over a sea with low islands and clouds, 60 m below.

@TABLE@
Hazards are the hammers, laser switches, hurdles, fail zones, deadly
obstacles and danger jet paths: at least 3 + k on track k. Height changes
count ramps and jet rides.

## Clock and stars

The time limits are the level table's (90 s to 540 s). One set of stars
serves all ten: `star1` 30, `star2` 15, `star3` 1 (seconds left when the
score is read, 7 s after the finish is entered). The tracks are sized so
that the scripted player (which rolls at up to 4.5 m/s and slows for every
bend and hazard) uses 60 to 90 % of the limit: it keeps 30 to 50 s on tracks
1 to 8, a careful run's margin, and more on the two longest, where even 90 %
of the limit leaves 48 and 54 s.

## Controls

Forward and back (bottom right), left and right (bottom left), the two
camera turns, the rewind and pause (top right). The camera follows behind
the ball, turned by the ball's "pivot" (a quarter turn per camera button)
and never by the ball's spin; the on-screen directions turn with it. The
keyboard's arrows and WASD and a controller's stick drive the device axes,
which always push along the world's axes, and keep working after the
on-screen controls have been used (the ball takes the axes whenever no
on-screen control holds a value).

## Scripted players

`--bot play` with "CurrentLevel" 0 to 9 rolls the track's racing line:

    build/app/skarrowdelve --headless --scene Level1 --set CurrentLevel=4 --bot play

It holds the on-screen buttons against the camera's quarter (turning the
camera as the track turns), uses the arrow keys on the opening straight and
the run-in to the finish, rewinds once just after the start, waits on the
hammer's swing, rides the jet platforms and ends with `result: won`.
`SK_BALLRUN_TRACE=1` logs each step of the line it reaches (`2`: every
frame).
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
