"""City buildings made of 3 m façade modules: a 4.2 m shop floor (a dark
shopfront in the roof brown and glass, the 3:1 rule of docs/art.md), then
3.2 m floors with 1.4 x 1.6 m windows in white frames, and a flat roof with a
parapet or a pitched one. The origin is the footprint's centre on the ground;
the street front is -Z (at z = -depth / 2). Also the hotel: an entrance
canopy on posts, a revolving door (its own node, "RevolvingDoor", turning
about its upright axis) and a "HOTEL" sign over the canopy."""
import math

import numpy as np

import lod
from city_bake import Prebaked
from kit import Mesh, Node

MOD, SHOP, FLOOR = 3.0, 4.2, 3.2
WIN_W, WIN_H, SILL = 1.4, 1.6, 0.85


class _Wall:
    """A frame on one face of the building: `o` the face's bottom-left corner
    seen from outside, `t` to the right, `n` outward."""

    def __init__(self, o, t, n, far=0):
        self.o, self.t, self.n = np.array(o, float), np.array(t, float), np.array(n, float)
        self.up = np.array((0.0, 1.0, 0.0))
        self.far = far  # the far versions (1, 2): relief flattened to its front faces

    def p(self, a, b, c=0.0):
        return tuple(self.o + self.t * a + self.up * b + self.n * c)

    def quad(self, m, a0, b0, a1, b1, c, colour):
        m.face([self.p(a0, b0, c), self.p(a1, b0, c), self.p(a1, b1, c), self.p(a0, b1, c)], colour,
               out=tuple(self.n))

    def slab(self, m, a0, b0, a1, b1, c0, c1, colour, ends=True, under=True, tall=False):
        """A block standing proud of the wall from c0 to c1: its front, top,
        and (optionally) its ends and underside. The first far version keeps
        the shaded ends of a `tall` one (a pilaster's run the whole height)."""
        self.quad(m, a0, b0, a1, b1, c1, colour)
        if self.far and not (tall and ends and self.far == 1):
            return
        if not self.far:
            top = [self.p(a0, b1, c0), self.p(a1, b1, c0), self.p(a1, b1, c1), self.p(a0, b1, c1)]
            m.face(top, colour, out=(0, 1, 0))
        if under and not self.far:
            bot = [self.p(a0, b0, c0), self.p(a1, b0, c0), self.p(a1, b0, c1), self.p(a0, b0, c1)]
            m.face(bot, colour, out=(0, -1, 0))
        if ends:
            for a, s in ((a0, -1), (a1, 1)):
                m.face([self.p(a, b0, c0), self.p(a, b0, c1), self.p(a, b1, c1), self.p(a, b1, c0)], colour,
                       out=tuple(self.t * s))

    def window(self, wall, glass, a, b):
        """A window centred at a, its bottom at b: frame, glass, sill. Far
        away the sill is the frame's lower edge, one quad with it; further
        still the frame goes, under a pixel wide."""
        if self.far == 2:
            self.quad(glass, a - WIN_W / 2, b, a + WIN_W / 2, b + WIN_H, 0.035, "glass")
            return
        if self.far:
            self.quad(wall, a - WIN_W / 2 - 0.08, b - 0.14, a + WIN_W / 2 + 0.08, b + WIN_H + 0.08, 0.02, "white")
            self.quad(glass, a - WIN_W / 2, b, a + WIN_W / 2, b + WIN_H, 0.035, "glass")
            return
        self.quad(wall, a - WIN_W / 2 - 0.08, b - 0.08, a + WIN_W / 2 + 0.08, b + WIN_H + 0.08, 0.02, "white")
        self.quad(glass, a - WIN_W / 2, b, a + WIN_W / 2, b + WIN_H, 0.035, "glass")
        self.slab(wall, a - WIN_W / 2 - 0.12, b - 0.14, a + WIN_W / 2 + 0.12, b - 0.06, 0.0, 0.12, "white",
                  ends=False)


def _walls(w, d, far=0):
    """Front, right, back, left, each with its width."""
    hw, hd = w / 2, d / 2
    return [(_Wall((-hw, 0, -hd), (1, 0, 0), (0, 0, -1), far), w, "front"),
            (_Wall((hw, 0, -hd), (0, 0, 1), (1, 0, 0), far), d, "side"),
            (_Wall((hw, 0, hd), (-1, 0, 0), (0, 0, 1), far), w, "back"),
            (_Wall((-hw, 0, hd), (0, 0, -1), (-1, 0, 0), far), d, "side")]


def _shopfront(wall, glass, f, width, fascia, awning, door_at):
    """The dark ground floor of one face: glass panes between piers, a fascia
    board, an awning per module on the street front."""
    n = int(round(width / MOD))
    for i in range(n):
        a = i * MOD + MOD / 2
        if i == door_at:
            f.quad(glass, a - 0.6, 0.0, a + 0.6, 2.5, 0.03, "glass")
            f.slab(wall, a - 0.7, 2.5, a + 0.7, 2.62, 0.0, 0.06, "white", under=False)
            f.quad(glass, a + 0.75, 0.6, a + 1.3, 2.9, 0.03, "glass")
            f.quad(glass, a - 1.3, 0.6, a - 0.75, 2.9, 0.03, "glass")
        else:
            f.quad(glass, a - 1.2, 0.5, a + 1.2, 3.0, 0.03, "glass")
    f.slab(wall, 0.0, 3.3, width, 4.0, 0.0, 0.12, fascia, ends=True)
    if awning:
        for i in range(n):
            if i == door_at:
                continue
            a0, a1 = i * MOD + 0.25, (i + 1) * MOD - 0.25
            top = [f.p(a0, 3.25, 0.12), f.p(a1, 3.25, 0.12), f.p(a1, 2.75, 1.3), f.p(a0, 2.75, 1.3)]
            wall.face(top, awning, out=tuple(f.n + np.array((0, 1.5, 0))))
            wall.face(list(reversed(top)), "roof", out=tuple(-f.n - np.array((0, 1.5, 0))))
            if f.far:
                continue
            for a in (a0, a1):
                wall.face([f.p(a, 3.25, 0.12), f.p(a, 2.75, 1.3), f.p(a, 2.55, 1.3)], awning,
                          out=tuple(f.t * (1 if a == a1 else -1)))


def building(name, modules, floors, depth, colour, fascia, awning=None, roof="flat", pilasters=False,
             side_windows=True, door=1, trim="white", far=0):
    w, d = modules * MOD, depth
    top = SHOP + FLOOR * (floors - 1)
    far_suffix = ("", "Far", "Far2")[far]
    wall = Mesh(name + "Walls" + far_suffix)
    glass = Mesh(name + "Windows" + far_suffix, material="Glass")
    hw, hd = w / 2, d / 2
    wall.box((-hw, 0, -hd), (hw, SHOP, hd), "roof", skip=("-y", "+y"))
    wall.box((-hw, SHOP, -hd), (hw, top, hd), colour, skip=("-y",) if roof == "flat" else ("-y", "+y"))
    for f, width, kind in _walls(w, d, far):
        if kind == "front":
            _shopfront(wall, glass, f, width, fascia, awning, door)
        elif kind == "back":
            _shopfront(wall, glass, f, width, fascia, None, None)
        # The string course over the shop floor, then the windows.
        f.slab(wall, 0.0, SHOP, width, SHOP + 0.25, 0.0, 0.15, trim, ends=False)
        if kind == "side" and not side_windows:
            continue
        n = int(round(width / MOD))
        if kind == "side":
            n = max(1, int(width // 3.3))
        step = width / n
        for fl in range(floors - 1):
            b = SHOP + fl * FLOOR + SILL
            for i in range(n):
                f.window(wall, glass, step * (i + 0.5), b)
        if pilasters and kind == "front":
            for i in range(n + 1):
                a = min(max(i * MOD, 0.2), width - 0.2)
                f.slab(wall, a - 0.2, SHOP + 0.25, a + 0.2, top, 0.0, 0.12, trim, ends=True, under=False, tall=True)
    roof_parts = []
    if roof == "flat":
        # Parapet: a white coping all round, and a plant room on the roof.
        wall.box((-hw - 0.1, top, -hd - 0.1), (hw + 0.1, top + 0.5, -hd + 0.2), trim, skip=("-y",))
        wall.box((-hw - 0.1, top, hd - 0.2), (hw + 0.1, top + 0.5, hd + 0.1), trim, skip=("-y",))
        wall.box((-hw - 0.1, top, -hd + 0.2), (-hw + 0.2, top + 0.5, hd - 0.2), trim, skip=("-y", "+z", "-z"))
        wall.box((hw - 0.2, top, -hd + 0.2), (hw + 0.1, top + 0.5, hd - 0.2), trim, skip=("-y", "+z", "-z"))
        roofm = Mesh(name + "Roof")
        roofm.face([(-hw + 0.2, top + 0.02, -hd + 0.2), (hw - 0.2, top + 0.02, -hd + 0.2),
                    (hw - 0.2, top + 0.02, hd - 0.2), (-hw + 0.2, top + 0.02, hd - 0.2)], "roof", out=(0, 1, 0))
        px = min(2.5, hw - 1.0)
        roofm.box((-px, top, 0.0), (px * 0.2, top + 2.2, min(3.0, hd - 0.8)), "metal", skip=("-y",))
        roofm.box((px * 0.4, top, -1.0), (px * 0.4 + 1.2, top + 1.0, 0.2), "metal", skip=("-y",))
        roof_parts.append(Node("Roof", roofm))
    else:
        # Pitched roof along x with gables, eaves overhanging 0.4 m.
        roofm = Mesh(name + "Roof")
        ridge = top + d * 0.35
        e = 0.4
        for s in (-1, 1):
            roofm.face([(-hw - e, top - 0.15, s * (hd + e)), (hw + e, top - 0.15, s * (hd + e)), (hw + e, ridge, 0),
                        (-hw - e, ridge, 0)], "roof", out=(0, 1, s))
            roofm.face([(-hw - e, top - 0.15, s * (hd + e)), (hw + e, top - 0.15, s * (hd + e)), (hw + e, ridge, 0),
                        (-hw - e, ridge, 0)], "roof", out=(0, -1, -s))
        for s in (-1, 1):
            wall.face([(s * hw, top, -hd), (s * hw, top, hd), (s * hw, ridge - 0.1, 0)], colour, out=(s, 0, 0))
        roofm.box((hw * 0.3, ridge - 1.2, -0.4), (hw * 0.3 + 0.7, ridge + 0.8, 0.4), "brick", skip=("-y",))
        roof_parts.append(Node("Roof", roofm))
    return Prebaked(name, [Node(name, children=[Node("Walls", wall), Node("Windows", glass)] + roof_parts)],
                 materials={"Glass": {"color": (1, 1, 1, 1)}}, ao_radius=1.0)


# (file stem, node name, modules, floors, depth, colour, fascia, awning, roof, pilasters)
STYLES = [
    ("building_a_4f", "BuildingA", 4, 4, 10.0, "brick", "cream", "green", "flat", False),
    ("building_b_6f", "BuildingB", 5, 6, 11.0, "cream", "navy", None, "flat", True),
    ("building_c_8f", "BuildingC", 6, 8, 11.0, "slate", "white", None, "flat", True),
    ("building_d_2f", "BuildingD", 3, 2, 9.0, "ochre", "green", "red", "pitched", False),
    ("building_e_3f", "BuildingE", 4, 3, 10.0, "teal", "yellow", "blue", "pitched", False),
]


# Where the far versions take over: at 60 m the sills and the relief are
# below a pixel at 720p and the frames' 8 cm about one; at 200 m the frames a
# quarter of one (at 150 m their loss still showed on the slate block).
FAR_AT, FAR2_AT = 60, 200


def _levels(near, make):
    """`near` with its far versions, `make(far)` building each (the glass is
    the same in both)."""
    return lod.with_far(lod.with_far(near, make(1), FAR_AT, shared=("Roof",)), make(2), FAR2_AT,
                        shared=("Roof", "Windows"))


def build_style(stem):
    for s, name, mods, floors, depth, colour, fascia, awning, roof, pil in STYLES:
        if s == stem:
            near = building(name, mods, floors, depth, colour, fascia, awning, roof, pil)
            return _levels(near, lambda far: building(name, mods, floors, depth, colour, fascia, awning, roof, pil,
                                                      far=far))
    raise KeyError(stem)


_GLYPHS = {
    "H": ["X.X", "X.X", "XXX", "X.X", "X.X"], "O": ["XXX", "X.X", "X.X", "X.X", "XXX"],
    "T": ["XXX", ".X.", ".X.", ".X.", ".X."], "E": ["XXX", "X..", "XX.", "X..", "XXX"],
    "L": ["X..", "X..", "X..", "X..", "XXX"],
}


def hotel():
    name = "Hotel"
    mods, floors, depth = 7, 6, 10.0
    m = building(name, mods, floors, depth, "white", "navy", None, "flat", True, door=3, trim="cream")
    root = m.roots[0]
    w, d = mods * MOD, depth
    hd = d / 2
    # The canopy over the entrance: a slab 7.5 x 3.6 m at 3.6 m on two posts.
    can = Mesh("HotelCanopy")
    cw, cd, cy = 3.75, 3.6, 3.6
    can.box((-cw, cy, -hd - cd), (cw, cy + 0.3, -hd), "white")
    can.box((-cw - 0.02, cy + 0.05, -hd - cd - 0.02), (cw + 0.02, cy + 0.25, -hd - cd + 0.2), "navy")
    can.box((-cw - 0.02, cy + 0.3, -hd - cd - 0.02), (cw + 0.02, cy + 0.36, -hd - cd + 0.2), "yellow")
    for x in (-cw + 0.3, cw - 0.3):
        can.cylinder((x, 0, -hd - cd + 0.3), 0.1, cy, 8, "metal", caps=(False, False))
    # A red carpet from the door to the kerb side of the canopy.
    can.face([(-1.1, 0.01, -hd - cd), (1.1, 0.01, -hd - cd), (1.1, 0.01, -hd), (-1.1, 0.01, -hd)], "red",
             out=(0, 1, 0))
    # The sign board over the canopy, between the shop floor and the first windows.
    sign = Mesh("HotelSign")
    sy, sh = SHOP + 0.25 + 0.05, 0.75
    letters = "HOTEL"
    cell = 0.14
    lw = 3 * cell
    total = len(letters) * lw + (len(letters) - 1) * cell
    sign.box((-total / 2 - 0.3, sy, -hd - 0.35), (total / 2 + 0.3, sy + sh, -hd - 0.15), "navy")
    x = -total / 2
    for ch in letters:
        for r, row in enumerate(_GLYPHS[ch]):
            for c, on in enumerate(row):
                if on == "X":
                    y = sy + 0.03 + (4 - r) * cell
                    sign.face([(x + c * cell, y, -hd - 0.36), (x + (c + 1) * cell, y, -hd - 0.36),
                               (x + (c + 1) * cell, y + cell, -hd - 0.36), (x + c * cell, y + cell, -hd - 0.36)],
                              "yellow", out=(0, 0, -1))
        x += lw + cell
    # The revolving door: a glass drum half out of the façade, four wings.
    door = Mesh("RevolvingDoorWings", material="Glass")
    r, dh = 1.1, 2.4
    for i in range(4):
        a = math.pi / 4 + i * math.pi / 2
        ca, sa = math.cos(a), math.sin(a)
        door.face([(0, 0.02, 0), (ca * r, 0.02, sa * r), (ca * r, dh, sa * r), (0, dh, 0)], "glass",
                  out=(-sa, 0, ca))
        door.face([(0, 0.02, 0), (ca * r, 0.02, sa * r), (ca * r, dh, sa * r), (0, dh, 0)], "glass",
                  out=(sa, 0, -ca))
    drum = Mesh("RevolvingDoorDrum")
    drum.cylinder((0, dh, -hd), r + 0.08, 0.35, 12, "metal", smooth=False, caps=(True, True))
    drum.cylinder((0, 0, -hd), 0.04, dh, 6, "metal", caps=(False, False))
    root.children += [Node("Canopy", can), Node("Sign", sign), Node("DoorDrum", drum),
                      Node("RevolvingDoor", door, position=(0, 0, -hd))]
    del w
    return _levels(m, lambda far: building(name, mods, floors, depth, "white", "navy", None, "flat", True, door=3,
                                           trim="cream", far=far))
