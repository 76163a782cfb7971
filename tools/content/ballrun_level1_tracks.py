"""The ten ball-run tracks of "Level1", laid with a turtle on the kit's 4 m grid.

A track is a program of steps (`S(n)` straights, `R` / `L` quarter turns,
`U` / `D` ramps, `B(n)` a narrow beam between two funnels, hazards and
pickups). The turtle turns it into kit pieces (one scene object per piece),
the counts of what the track holds, and the route the scripted player rolls:
waypoints on the racing line with a speed each and the hazards' actions.
Nothing here is random, so the output is the same on every run.
"""
import math

CELL = 4.0
PF = "prefabs/ballrun/"

# Route speeds (m/s) for a careful roll.
CRUISE, BEND, BEAM_SPEED, SLOW, DASH, PASS = 4.5, 3.0, 2.0, 1.8, 5.0, 2.6

DIRS = [(0, 1), (1, 0), (0, -1), (-1, 0)]  # +z, +x, -z, -x: yaw 0, 90, 180, 270


def r4(v):
    return [round(c, 4) for c in v]


class Track:
    """A turtle laying one track under the object `Levels/Track k`."""

    def __init__(self, index, origin):
        self.k = index
        self.pieces = []
        self.route = []
        self.counts = {}
        self.cx, self.cz, self.y, self.h = 0, 0, 0.0, 0
        self.ox, self.oy, self.oz = origin
        self.used = {}
        self.length = 0.0
        self.turns = 0
        self.heights = 0
        self.beam_cells = 0
        self.n = 0
        self.spawn = []      # (index, position) teleport destinations this track provides
        self.crate = None    # the crate's path and index
        self.checkpoints = 0

    # --- geometry -------------------------------------------------------
    def centre(self, cx=None, cz=None, y=None):
        cx = self.cx if cx is None else cx
        cz = self.cz if cz is None else cz
        y = self.y if y is None else y
        return (self.ox + cx * CELL, self.oy + y, self.oz + cz * CELL)

    def local(self, fwd, side, up=0.0):
        """A point in the current cell: `fwd` along the heading, `side` to the right."""
        dx, dz = DIRS[self.h]
        rx, rz = DIRS[(self.h + 1) % 4]
        x, y, z = self.centre()
        return (x + dx * fwd + rx * side, y + up, z + dz * fwd + rz * side)

    def yaw(self, h=None):
        return 90 * ((self.h if h is None else h) % 4)

    def claim(self, cx, cz, y):
        key = (cx, cz)
        for other in self.used.get(key, []):
            if abs(other - y) < 6:
                raise ValueError("track %d: cell (%d, %d) laid twice" % (self.k + 1, cx, cz))
        self.used.setdefault(key, []).append(y)

    def step(self):
        dx, dz = DIRS[self.h]
        self.cx += dx
        self.cz += dz

    def name(self, kind):
        self.n += 1
        return "%s%d" % (kind, self.n)

    def count(self, what, n=1):
        self.counts[what] = self.counts.get(what, 0) + n

    def place(self, prefab, kind, pos, yaw=0, extra=None):
        o = {"prefab": PF + prefab + ".json", "name": self.name(kind), "transform": {"position": r4(pos)}}
        if yaw % 360:
            o["transform"]["rotation"] = [0, yaw % 360, 0]
        if extra:
            o.update(extra)
        self.pieces.append(o)
        return o

    def way(self, pos, speed, op="go", **kw):
        w = {"op": op, "p": r4(pos), "v": speed, "h": self.h}
        w.update(kw)
        self.route.append(w)

    # --- track pieces ---------------------------------------------------
    def tile(self, prefab, kind, yaw=None, y=None):
        self.claim(self.cx, self.cz, self.y if y is None else y)
        self.place(prefab, kind, self.centre(y=y), self.yaw() if yaw is None else yaw)
        self.length += CELL

    def S(self, n=1, speed=CRUISE, side=0.0):
        for _ in range(n):
            self.tile("straight", "Straight")
            self.way(self.local(0, side, 0.5), speed)
            self.step()
        return self

    def R(self):
        return self._turn(+1)

    def L(self):
        return self._turn(-1)

    def _turn(self, d):
        # The bend turns right about its cell's corner; a left turn is the same
        # piece entered through its other end.
        yaw = self.yaw() if d > 0 else self.yaw(self.h + 1)
        self.tile("bend", "Bend", yaw)
        self.place("rail_bend", "Rail", self.centre(), yaw)
        self.length -= CELL - math.pi  # the racing line runs a quarter circle of radius 2
        # The racing line's midpoint on the quarter circle about the inner corner.
        corner = self.local(-2, 2 * d)
        entry = self.local(-2, 0, 0.5)
        h0 = self.h
        self.h = (self.h + d) % 4
        exit_ = self.local(0, 0, 0.5)
        dx, dz = DIRS[self.h]
        exit_ = (exit_[0] + dx * 2, exit_[1], exit_[2] + dz * 2)
        self.h = h0
        mid = [(entry[0] + exit_[0]) / 2, entry[1], (entry[2] + exit_[2]) / 2]
        # Pull the midpoint out to radius 2 about the corner.
        vx, vz = mid[0] - corner[0], mid[2] - corner[2]
        k = 2.0 / math.hypot(vx, vz)
        mid = (corner[0] + vx * k, entry[1], corner[2] + vz * k)
        self.way(mid, BEND)
        self.h = (self.h + d) % 4
        self.turns += 1
        self.step()
        return self

    def U(self):
        self.tile("ramp", "Ramp")
        self.y += 1
        self.way(self.local(0, 0, 1.0), CRUISE * 0.9)
        self.heights += 1
        self.step()
        return self

    def D(self):
        self.y -= 1
        self.tile("ramp", "Ramp", self.yaw(self.h + 2))
        self.way(self.local(0, 0, 1.0), BEND)
        self.heights += 1
        self.step()
        return self

    def B(self, n):
        self.tile("funnel", "Funnel")
        self.way(self.local(0, 0, 0.5), BEAM_SPEED)
        self.step()
        for _ in range(n):
            self.tile("beam", "Beam")
            self.way(self.local(0, 0, 0.5), BEAM_SPEED)
            self.step()
        self.beam_cells += n
        self.tile("funnel", "Funnel", self.yaw(self.h + 2))
        self.way(self.local(0, 0, 0.5), BEAM_SPEED)
        self.step()
        self.count("beam")
        return self

    # --- hazards and pickups (each lays its own tiles) -------------------
    def coins(self, n=2, kind=1):
        """Straights with a coin on each; kind 2 counts on its own (CoinScript)."""
        for i in range(n):
            side = 0.9 * (1 if (self.n + i) % 2 else -1)
            self.tile("straight", "Straight")
            extra = None
            if kind == 2:
                extra = {"tag": "Untagged",
                         "transform": {"position": r4(self.local(0, side)), "scale": [1.3, 1.3, 1.3]},
                         "components": [{"type": "CoinScript", "fields": {"coinstext": "Canvas/Hud/Bonus/Text"}}]}
            self.place("coin", "Coin" if kind == 1 else "Bonus", self.local(0, side), 0, extra)
            self.count("coin" if kind == 1 else "bonus coin")
            self.way(self.local(0, side, 0.5), CRUISE * 0.8)
            self.step()
        return self

    def K(self):
        """A checkpoint across a straight."""
        self.tile("straight", "Straight")
        self.checkpoint(self.name("Checkpoint"))
        self.way(self.local(0, 0, 0.5), CRUISE)
        self.step()
        return self

    def checkpoint(self, name):
        # The object sits at the ball's centre height, so a respawn puts the
        # ball on the tile rather than half into it; the flags stay on the tile.
        self.pieces.append({"prefab": PF + "checkpoint.json", "name": name,
                            "transform": {"position": r4(self.local(0, 0, 0.55)), "rotation": [0, self.yaw(), 0]},
                            "overrides": [{"path": "", "component": "BoxCollider", "fields": {"center": [0, 0.9, 0]}},
                                          {"path": "Marker", "set": {"transform": {"position": [0, -0.55, 0]}}}],
                            "components": [{"type": "ChkPointScript", "fields": {"chkp": self.path({"name": name}) + "/Marker"}}]})
        self.checkpoints += 1
        self.count("checkpoint")

    def start(self):
        self.tile("straight", "Straight")
        self.checkpoint("Start")
        self.start_pos = self.local(0, 0, 0.55)
        self.way(self.local(0, 0, 0.5), SLOW, op="start")
        self.step()
        return self

    def hammer(self):
        """A hammer swinging across a straight: wait for the head to swing away, then pass."""
        self.tile("straight", "Straight")
        back = self.local(-3.6, 0, 0.5)
        o = self.place("hammer", "Hammer", self.centre(), self.yaw())
        o["overrides"] = [{"path": "Pivot/Head", "component": "HammerScript", "fields": {"cam": "Main Camera"}}]
        self.way(back, SLOW, op="hammer", target=self.path(o))
        self.way(self.local(0, 0, 0.5), DASH)
        self.count("hammer")
        self.step()
        return self

    def laser(self):
        """A laser gate: the switch in the first cell stops the ball for the laser's 2 s."""
        self.tile("straight", "Straight")
        self.way(self.local(0, 0, 0.5), SLOW, op="laser")
        self.step()
        self.tile("straight", "Straight")
        self.place("laser_gate", "Laser", self.local(-1, 0), self.yaw())
        self.way(self.local(0, 0, 0.5), CRUISE)
        self.count("laser switch")
        self.step()
        return self

    def hurdle(self):
        """A block hanging over the lane drops as the ball passes under its trigger: pass beside it."""
        self.tile("straight", "Straight")
        side_cell = self.local(0, CELL)
        self.claim(self.cx + DIRS[(self.h + 1) % 4][0], self.cz + DIRS[(self.h + 1) % 4][1], self.y)
        self.place("straight", "Side", side_cell, self.yaw())
        self.way(self.local(-1.5, 2.2, 0.5), SLOW)
        self.place("hurdle", "Hurdle", self.local(0, -0.5), self.yaw())
        self.way(self.local(1.5, 2.6, 0.5), SLOW)
        self.count("hurdle")
        self.step()
        self.tile("straight", "Straight")
        self.way(self.local(0, 0, 0.5), CRUISE * 0.8)
        self.step()
        return self

    def lead_in(self, side):
        """A straight on which the line moves over to `side` before a hazard beside it."""
        self.tile("straight", "Straight")
        self.way(self.local(1.0, side, 0.5), PASS)
        self.step()

    def fail_zone(self, side=1):
        """A glowing strip over half a straight: entering it fails the level."""
        self.lead_in(-side * 1.15)
        self.tile("straight", "Straight")
        w, l = 0.95, 1.9
        quad = {"vertices": [[-w, 0, -l], [-w, 0, l], [w, 0, l], [w, 0, -l]], "indices": [0, 1, 2, 0, 2, 3]}
        self.pieces.append({"name": self.name("FailZone"),
                            "transform": {"position": r4(self.local(0, side * 1.0, 0.03)), "rotation": [0, self.yaw(), 0]},
                            "components": [
                                {"type": "MeshRenderer", "fields": {"meshData": quad, "materials": [{"name": "FailGlow"}],
                                                                    "castShadows": False}},
                                {"type": "BoxCollider", "fields": {"size": [2 * w, 1.0, 2 * l], "center": [0, 0.5, 0],
                                                                   "isTrigger": True}},
                                {"type": "StuntFailScript"}]})
        self.way(self.local(-1.5, -side * 1.15, 0.5), PASS)
        self.way(self.local(2.3, -side * 1.15, 0.5), PASS)
        self.count("fail zone")
        self.step()
        return self.S(1, CRUISE * 0.7)

    def deadly(self, side=1):
        """A glowing orb on one side of a straight: touching it destroys the ball."""
        self.lead_in(-side * 1.1)
        self.tile("straight", "Straight")
        x, y, z = self.local(0, side * 1.1, 0.65)
        self.pieces.append({"name": self.name("DeadlyOrb"), "transform": {"position": r4((x, y, z)), "scale": [1.3, 1.3, 1.3]},
                            "components": [
                                {"type": "MeshRenderer", "fields": {"mesh": "models/ballrun_ball.glb#Ball",
                                                                    "materials": [{"name": "DangerGlow"}]}},
                                {"type": "SphereCollider", "fields": {"radius": 0.5}},
                                {"type": "Destroy", "fields": {"GameFailDialog1": "Canvas/BallDestroyed"}},
                                {"type": "rotate", "fields": {"speed": 90}}]})
        self.way(self.local(-1.5, -side * 1.1, 0.5), PASS)
        self.way(self.local(1.8, -side * 1.1, 0.5), PASS)
        self.count("deadly obstacle")
        self.step()
        return self.S(1, CRUISE * 0.7)

    def jet(self, danger=False):
        """A jet platform: it carries the ball 12 m on and 2 m up over the void."""
        # The danger kind glows magenta, the hazards' colour.
        o = self.place("jet_path", "Jet", self.centre(), self.yaw(),
                       {"tag": "jetpathdangeranim",
                        "overrides": [{"path": "Mover/Platform", "component": "MeshRenderer",
                                       "fields": {"materials": [{"name": "DangerJet"}]}}]} if danger else None)
        self.claim(self.cx, self.cz, self.y)
        self.way(self.local(-2.5, 0, 0.5), SLOW)
        self.way(self.local(0, 0, 0.5), SLOW, op="jet", target=self.path(o) + "/Mover/Platform")
        self.count("danger jet path" if danger else "jet path")
        for _ in range(4):
            self.step()
        self.y += 2
        self.heights += 1
        self.length += 16
        return self

    def teleport(self, index, dest_offset):
        """A teleport pad; the track goes on at `spawnpos[index]`, somewhere else."""
        self.tile("straight", "Straight")
        self.place("teleport_pad", "Teleport", self.centre(), 0)
        self.way(self.local(0, 0, 0.5), SLOW, op="teleport")
        self.count("teleport")
        self.step()
        self.cx += dest_offset[0]
        self.cz += dest_offset[1]
        self.y += dest_offset[2]
        self.spawn.append((index, r4(self.local(0, 0, 0.6))))
        self.tile("straight", "Straight")
        # Where the ball comes out: the pad's look without its trigger.
        self.place("teleport_pad", "Arrival", self.centre(), 0,
                   {"tag": "Untagged", "overrides": [{"path": "", "component": "BoxCollider", "enabled": False}]})
        self.way(self.local(0, 0, 0.5), SLOW, op="arrive")
        self.step()
        return self

    def change(self, index):
        """The ball-change gate; two cells on, the crate it releases drops beside the line."""
        self.tile("straight", "Straight")
        self.place("change_gate", "ChangeGate", self.centre(), self.yaw())
        self.way(self.local(0, 0, 0.5), SLOW, op="change")
        self.count("ball change")
        self.step()
        self.S(1, SLOW, side=-1.1)
        self.tile("straight", "Straight")
        crate = self.place("crate", "Crate", self.local(0, 1.1, 3.0), self.yaw())
        self.crate = (index, self.path(crate))
        self.way(self.local(0, -1.1, 0.5), SLOW)
        self.count("crate")
        self.step()
        return self

    def finish(self):
        self.tile("straight", "Straight")
        o = self.place("finish_gate", "Finish", self.centre(), self.yaw())
        o["name"] = "Finish"
        path = self.path(o)
        o["components"] = [{"type": "StuntFinalPosition", "fields": {
            "ball": "Ball", "target": path + "/FinishPoint", "smooth": 4, "player": "Player"}}]
        self.way(self.local(0, 0, 0.5), CRUISE, op="finish")
        self.count("finish")
        self.step()
        self.tile("straight", "Straight")
        self.step()
        self.tile("straight", "Straight")
        self.step()
        return self

    def path(self, o):
        return "Levels/Track %d/%s" % (self.k + 1, o["name"])
