"""Proving Ground's stretch of ball-run track: scenery over the pad, laid from
the ball-run kit with the same turtle as "Level1"'s tracks.

The track stands on lavender pillars over the pad's two halves, 5 m up: a row
runs south down the west half, turns and runs back north, climbs onto a bridge
that crosses the avenue 7 m over the road (the bus drives under it into the
city), and runs down the east half and back to its finish gate. Its hazards
live as they do on a real track: hammers swing on their pivots, the laser
gates hum, coins and orbs spin, the fail strips and the glow parts pulse. No
ball runs on it, so nothing on it reacts to anything: the scripts that would
fail a ball-run level (the hammer's, the strip's, the orb's) are left off or
switched off.

`track()` gives the static parts, the live parts, the length in metres along
the line and the counts of what it holds.
"""
import math

from ballrun_level1_tracks import CELL, Track, r4

# The tiles' top over the pad, and the bridge's (two ramps up).
Y0 = 5.0
# The bridge's row (z = 44) and the rows' cells: x = +-36 and +-24, z -16..44.
NORTH, SOUTH = 11, -4
ROAD_CLEAR = 6.0            # no pillar within this of the avenue's centre line
PILLAR = 0.7                # pillar side
WHITE, LAVENDER = "#F4F1EA", "#B39DDB"


def srgb(hexcode):
    return [int(hexcode[i:i + 2], 16) / 255 for i in (1, 3, 5)]


class Scenery(Track):
    """The turtle with hazards that only look the part."""

    def __init__(self):
        super().__init__(0, (0.0, Y0, 0.0))
        self.live = []          # pieces that move or glow on their own: not merged
        self.line = 0.0         # metres along the line: straights, quarter circles, ramps' slopes
        self.hammers = 0

    def path(self, o):
        return "BallRunTrack/" + o["name"]

    def tile(self, prefab, kind, yaw=None, y=None):
        super().tile(prefab, kind, yaw, y)
        self.line += math.hypot(CELL, 1.0) if prefab == "ramp" else (math.pi if prefab == "bend" else CELL)

    def to_live(self, o):
        self.pieces.remove(o)
        self.live.append(o)
        return o

    def checkpoint(self, name):
        self.pieces.append({"prefab": "prefabs/ballrun/checkpoint.json", "name": name,
                            "transform": {"position": r4(self.centre()), "rotation": [0, self.yaw(), 0]},
                            "overrides": [{"path": "", "component": "BoxCollider", "enabled": False}]})
        self.checkpoints += 1

    def hammer(self):
        self.tile("straight", "Straight")
        o = self.place("hammer", "Hammer", self.centre(), self.yaw())
        # Each a fifth of a swing on from the last, so no two beat together.
        phase = 2.4 * (self.hammers % 5) / 5
        self.hammers += 1
        keys = [[round(k * 0.2, 3), 0, 0, round(65 * math.sin(2 * math.pi * (k * 0.2 + phase) / 2.4), 3)] for k in range(13)]
        o["overrides"] = [{"path": "", "component": "Animator", "fields": {"clips": [
                              {"name": "Swing", "loop": True, "length": 2.4, "tracks": [
                                  {"path": "Pivot", "property": "rotation", "keys": keys}]}]}},
                          {"path": "Pivot/Head", "component": "HammerScript", "enabled": False},
                          {"path": "Pivot/Head", "component": "BoxCollider", "enabled": False}]
        self.to_live(o)
        self.count("hammer")
        self.step()
        return self

    def laser(self):
        self.tile("straight", "Straight")
        self.step()
        self.tile("straight", "Straight")
        o = self.place("laser_gate", "Laser", self.local(-1, 0), self.yaw())
        o["tag"] = "Untagged"
        # No ball rolls here: the switch's trigger and the beam's box are off (a box whose
        # scale the humming beam animates would be rebuilt by the physics every step).
        o["overrides"] = [{"path": "", "component": "BoxCollider", "enabled": False},
                          {"path": "Laser", "component": "BoxCollider", "enabled": False},
                          {"path": "LaserCamera", "set": {"active": False}}]
        # Left with the tiles: only the beam, under its running animator, draws on its own.
        self.count("laser switch")
        self.step()
        return self

    def coins(self, n=2, kind=1):
        for i in range(n):
            side = 0.9 * (1 if (self.n + i) % 2 else -1)
            self.tile("straight", "Straight")
            o = self.place("coin", "Coin", self.local(0, side), 0,
                           {"tag": "Untagged", "overrides": [{"path": "", "component": "BoxCollider", "enabled": False}]})
            if kind == 2:
                o["transform"]["scale"] = [1.3, 1.3, 1.3]
            self.to_live(o)
            self.count("coin")
            self.step()
        return self

    def fail_zone(self, side=1):
        self.lead_in(-side * 1.15)
        self.tile("straight", "Straight")
        w, l = 0.95, 1.9
        quad = {"vertices": [[-w, 0, -l], [-w, 0, l], [w, 0, l], [w, 0, -l]], "indices": [0, 1, 2, 0, 2, 3]}
        glow = [[0, 0.7, 0.1, 0.8], [0.6, 1.2, 0.25, 1.3], [1.2, 0.7, 0.1, 0.8]]
        self.live.append({"name": self.name("FailZone"),
                          "transform": {"position": r4(self.local(0, side * 1.0, 0.03)), "rotation": [0, self.yaw(), 0]},
                          "components": [
                              {"type": "MeshRenderer", "fields": {"meshData": quad, "materials": [{"name": "FailGlow"}],
                                                                  "castShadows": False}},
                              {"type": "Animator", "fields": {"clips": [{"name": "pulse", "loop": True, "length": 1.2, "tracks": [
                                  {"path": "", "property": "color", "name": "_EmissionColor", "keys": glow}]}]}}]})
        self.count("fail zone")
        self.step()
        return self.S(1)

    def deadly(self, side=1):
        self.lead_in(-side * 1.1)
        self.tile("straight", "Straight")
        x, y, z = self.local(0, side * 1.1, 0.65)
        self.live.append({"name": self.name("DeadlyOrb"), "transform": {"position": r4((x, y, z)), "scale": [1.3, 1.3, 1.3]},
                          "components": [
                              {"type": "MeshRenderer", "fields": {"mesh": "models/ballrun_ball.glb#Ball",
                                                                  "materials": [{"name": "DangerGlow"}]}},
                              {"type": "rotate", "fields": {"speed": 90}}]})
        self.count("deadly obstacle")
        self.step()
        return self.S(1)

    def glow_pad(self):
        """The teleport pad's look, its glow turning from yellow to magenta and back."""
        self.tile("straight", "Straight")
        o = self.place("teleport_pad", "Portal", self.centre(), 0,
                       {"tag": "Untagged", "overrides": [{"path": "", "component": "BoxCollider", "enabled": False}]})
        self.to_live(o)
        self.count("teleport")
        self.step()
        return self

    def finish(self):
        self.tile("straight", "Straight")
        o = self.place("finish_gate", "FinishGate", self.centre(), self.yaw(),
                       {"overrides": [{"path": "", "component": "BoxCollider", "enabled": False}]})
        self.to_live(o)
        self.count("finish")
        self.step()
        return self.S(2)

    def row_end(self, cz):
        assert self.cz == cz, "the row ends at z cell %d, not %d" % (self.cz, cz)


def lay():
    t = Scenery()
    t.cx, t.cz, t.h = -9, NORTH, 2
    # West, south along x = -36.
    t.start()
    t.S(1).coins(2).S(1).hammer().S(1).fail_zone(1).laser().S(1).K().S(1)
    t.row_end(SOUTH)
    t.L().S(2).L()
    # West, north along x = -24, up onto the bridge's height.
    t.coins(2).S(1).deadly(-1).S(1).hammer().U().U().S(1).coins(2).S(1)
    t.row_end(NORTH)
    t.R()
    # The bridge over the avenue: the hammer swings over the road's centre line.
    t.S(2).coins(2).S(1).hammer().S(1).laser().S(2)
    assert t.cx == 6, t.cx
    t.R()
    # East, south along x = 24, down again.
    t.D().D().S(1).glow_pad().coins(2, 2).fail_zone(-1).S(1).hammer().S(1).K().S(1)
    t.row_end(SOUTH)
    t.L().S(2).L()
    # East, north along x = 36, over a beam to the finish.
    t.B(2).S(1).deadly(1).coins(2).hammer().S(1).finish()
    t.row_end(NORTH + 1)
    return t


def on_bridge(cx, cz):
    return cz == NORTH and abs(cx * CELL) < 24


def rails(t):
    """Guard rails along both sides of the bridge's tiles (not where a laser's emitters stand)."""
    lasers = {(round(o["transform"]["position"][0] / CELL), round(o["transform"]["position"][2] / CELL))
              for o in t.pieces if o["name"].startswith("Laser")}
    out = []
    for o in list(t.pieces):
        x, _, z = o["transform"]["position"]
        cell = (round(x / CELL), round(z / CELL))
        if o["prefab"].endswith("straight.json") and on_bridge(*cell) and cell not in lasers:
            for side in (-1.92, 1.92):
                t.n += 1
                out.append({"prefab": "prefabs/ballrun/rail.json", "name": "Rail%d" % t.n,
                            "transform": {"position": r4((x, o["transform"]["position"][1], z + side)), "rotation": [0, 90, 0]}})
    return out


def pillars(t):
    """Lavender pillars with a white head under every third cell (none on the
    road), and one mesh collider for the lot, so a bus stops at them."""
    verts, tris, cols = [], [], []
    white, lav = srgb(WHITE), srgb(LAVENDER)

    def box(x0, y0, z0, x1, y1, z1, top, bottom):
        # Four sides and a top; the sides shade from `bottom` at y0 to `top` at y1.
        for (ax, az, bx, bz) in ((x0, z0, x0, z1), (x0, z1, x1, z1), (x1, z1, x1, z0), (x1, z0, x0, z0)):
            b = len(verts)
            verts.extend([(ax, y0, az), (ax, y1, az), (bx, y1, bz), (bx, y0, bz)])
            cols.extend([bottom, top, top, bottom])
            tris.extend([b, b + 1, b + 2, b, b + 2, b + 3])
        b = len(verts)
        verts.extend([(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)])
        cols.extend([top] * 4)
        tris.extend([b, b + 1, b + 2, b, b + 2, b + 3])

    count = 0
    for (cx, cz), ys in sorted(t.used.items()):
        x, z = cx * CELL, cz * CELL
        if on_bridge(cx, cz):
            if abs(x) != 12:
                continue
        elif (cx + cz) % 3 or abs(x) < ROAD_CLEAR:
            continue
        top = min(ys) + Y0 - 0.5           # under the tile's slab
        h = PILLAR / 2
        foot = [c * 0.6 for c in lav]       # darker where it meets the pad
        box(x - h, 0.0, z - h, x + h, top - 0.35, z + h, lav, foot)
        # A head as wide as the tile, across the line.
        hx, hz = (0.35, 1.7) if on_bridge(cx, cz) else (1.7, 0.35)
        box(x - hx, top - 0.35, z - hz, x + hx, top, z + hz, white, [c * 0.8 for c in white])
        count += 1
    return verts, tris, cols, count


def track():
    """(static objects, live objects, metres along the line, counts)."""
    t = lay()
    v, i, c, n = pillars(t)
    data = {"vertices": [[round(a, 3) for a in p] for p in v], "indices": i,
            "colors": [[round(a, 3) for a in col] for col in c]}
    supports = {"name": "Pillars", "components": [
        {"type": "MeshRenderer", "fields": {"meshData": data, "materials": [{"name": "TrackPillars"}]}},
        {"type": "MeshCollider"}]}
    statics = [supports] + t.pieces + rails(t)
    counts = dict(t.counts, pillars=n, pieces=len(statics) - 1 + len(t.live))
    return statics, t.live, t.line, counts


MATERIALS = [
    {"name": "TrackPillars", "color": [1, 1, 1]},
    {"name": "FailGlow", "color": srgb("#E040FB"), "emissionColor": [0.7, 0.1, 0.8, 1]},
    {"name": "DangerGlow", "color": srgb("#E040FB"), "emissionColor": [0.55, 0.05, 0.6, 1]},
]
