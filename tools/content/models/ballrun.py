"""The ball-run kit: track tiles, rails, the ball, coins, crates, laser gates,
teleport pads, hammers, checkpoint flags, hurdles, jet paths, the ball-change
gate and the finish gate. Everything floats in the sky world (ground=False).

Tiles sit on a 4 m grid: a tile's origin is the middle of its cell on the
running surface (y = 0), the ball enters at -Z and leaves at +Z (the bend
leaves at +X). Each tile's running surface is its own node, `Surface`, which
the prefabs turn into the mesh collider; sides and undersides are `Base`, so
the ball never meets a side edge at a seam. Parts that glow carry named
materials (`Glow`, `LaserGlow`, `PortalGlow`) whose "_EmissionColor" the
effects write."""
import math

from ballrun_shapes import along_x, arc_wall, c, lathe, mix, ring, sphere
from kit import Mesh, Model, Node, quat_about_axis

T = 4.0          # grid cell and tile width
THICK = 0.5      # tile slab under the running surface
TRIM = 0.08      # white band along the top of a tile's sides
BEAM = 1.2       # narrow beam width
WHITE = c("white")

GLOW = {"color": (1, 1, 1, 1), "emission": (0, 0, 0)}


def _lighter(col, t=0.28):
    return mix(col, WHITE, t)


def _slab_sides(base, x0, x1, z0, z1, col, ends=True):
    """The sides and underside of a flat slab whose top is y = 0."""
    dark = mix(col, c("night"), 0.35)
    base.box((x0, -THICK, z0), (x1, -TRIM, z1), dark, skip=("+y",) if ends else ("+y", "+z", "-z"))
    for x, out in ((x0, (-1, 0, 0)), (x1, (1, 0, 0))):
        base.face([(x, -TRIM, z0), (x, -TRIM, z1), (x, 0, z1), (x, 0, z0)], WHITE, out)
    if ends:
        for z, out in ((z0, (0, 0, -1)), (z1, (0, 0, 1))):
            base.face([(x0, -TRIM, z), (x1, -TRIM, z), (x1, 0, z), (x0, 0, z)], WHITE, out)


def _checker(surface, x0, x1, z0, z1, col, nx=2, nz=2):
    for i in range(nx):
        for j in range(nz):
            xa, xb = x0 + (x1 - x0) * i / nx, x0 + (x1 - x0) * (i + 1) / nx
            za, zb = z0 + (z1 - z0) * j / nz, z0 + (z1 - z0) * (j + 1) / nz
            surface.face([(xa, 0, za), (xa, 0, zb), (xb, 0, zb), (xb, 0, za)],
                         col if (i + j) % 2 == 0 else _lighter(col), (0, 1, 0))


def _tile(name, surface, base, extra=()):
    return Model(name, [Node(name, children=[Node("Surface", surface), Node("Base", base), *extra])],
                 ground=False, ao_radius=1.0)


def straight():
    col = c("pink")
    surface, base = Mesh("StraightSurface"), Mesh("StraightBase")
    _checker(surface, -T / 2, T / 2, -T / 2, T / 2, col)
    _slab_sides(base, -T / 2, T / 2, -T / 2, T / 2, col)
    return _tile("Straight", surface, base)


def beam():
    col = c("violet")
    surface, base = Mesh("BeamSurface"), Mesh("BeamBase")
    _checker(surface, -BEAM / 2, BEAM / 2, -T / 2, T / 2, col, nx=1, nz=4)
    _slab_sides(base, -BEAM / 2, BEAM / 2, -T / 2, T / 2, col)
    return _tile("Beam", surface, base)


def gap():
    """Two pads with a 1.6 m gap between them: the ball has to jump it."""
    col = c("lemon")
    surface, base = Mesh("GapSurface"), Mesh("GapBase")
    for z0, z1 in ((-T / 2, -0.8), (0.8, T / 2)):
        _checker(surface, -T / 2, T / 2, z0, z1, col, nx=2, nz=1)
        _slab_sides(base, -T / 2, T / 2, z0, z1, col)
    # Hazard stripes on the lips so the gap reads from afar.
    for z0 in (-0.8, 0.8):
        for i in range(4):
            x0 = -T / 2 + i * 1.0
            base.face([(x0, -THICK, z0), (x0 + 0.5, -THICK, z0), (x0 + 0.5, -TRIM, z0), (x0, -TRIM, z0)],
                      c("magenta"), (0, 0, -z0))
    return _tile("Gap", surface, base)


def bend():
    """A quarter turn about the cell's corner (+2, -2): in at -Z, out at +X."""
    col = c("cyan")
    surface, base = Mesh("BendSurface"), Mesh("BendBase")
    cx, cz, R, seg = T / 2, -T / 2, T, 8
    a0, a1 = math.pi / 2, math.pi  # from +Z round to -X, about the corner
    # Two bands (inner and outer half) in alternating colours.
    for s in range(seg):
        t0 = a0 + (a1 - a0) * s / seg
        t1 = a0 + (a1 - a0) * (s + 1) / seg
        for b, (r0, r1) in enumerate(((0.0, R / 2), (R / 2, R))):
            pts = [(cx + r0 * math.cos(t0), 0, cz + r0 * math.sin(t0)), (cx + r1 * math.cos(t0), 0, cz + r1 * math.sin(t0)),
                   (cx + r1 * math.cos(t1), 0, cz + r1 * math.sin(t1)), (cx + r0 * math.cos(t1), 0, cz + r0 * math.sin(t1))]
            if r0 == 0:
                pts = pts[1:]
            surface.face(pts, col if (s // 2 + b) % 2 == 0 else _lighter(col), (0, 1, 0))
    dark = mix(col, c("night"), 0.35)
    arc_wall(base, -THICK, -TRIM, R, seg, dark, a0, a1, (cx, cz))
    arc_wall(base, -TRIM, 0, R, seg, WHITE, a0, a1, (cx, cz))
    ring(base, -THICK, 0, R, seg, dark, out=(0, -1, 0), a0=a0, a1=a1, centre=(cx, cz))
    # The two straight edges (the entry at z = -2 and the exit at x = +2).
    base.face([(-T / 2, -THICK, cz), (cx, -THICK, cz), (cx, -TRIM, cz), (-T / 2, -TRIM, cz)], dark, (0, 0, -1))
    base.face([(-T / 2, -TRIM, cz), (cx, -TRIM, cz), (cx, 0, cz), (-T / 2, 0, cz)], WHITE, (0, 0, -1))
    base.face([(cx, -THICK, cz), (cx, -THICK, T / 2), (cx, -TRIM, T / 2), (cx, -TRIM, cz)], dark, (1, 0, 0))
    base.face([(cx, -TRIM, cz), (cx, -TRIM, T / 2), (cx, 0, T / 2), (cx, 0, cz)], WHITE, (1, 0, 0))
    return _tile("Bend", surface, base)


RAMP_RISE = 1.0
RAMP_STEPS = 8


def ramp_height(z):
    """The ramp's profile: a smoothstep from 0 at z = -2 to 1 m at z = +2, so
    it meets the flat tiles at both ends without a kink."""
    t = min(1.0, max(0.0, (z + T / 2) / T))
    return RAMP_RISE * t * t * (3 - 2 * t)


def ramp():
    col = c("lemon")
    surface, base = Mesh("RampSurface"), Mesh("RampBase")
    zs = [-T / 2 + T * i / RAMP_STEPS for i in range(RAMP_STEPS + 1)]
    dark = mix(col, c("night"), 0.35)
    for i in range(RAMP_STEPS):
        za, zb = zs[i], zs[i + 1]
        ya, yb = ramp_height(za), ramp_height(zb)
        for k, (x0, x1) in enumerate(((-T / 2, 0), (0, T / 2))):
            surface.face([(x0, ya, za), (x0, yb, zb), (x1, yb, zb), (x1, ya, za)],
                         col if (i // 2 + k) % 2 == 0 else _lighter(col), (0, 1, 0))
        for x, out in ((-T / 2, (-1, 0, 0)), (T / 2, (1, 0, 0))):
            base.face([(x, ya - TRIM, za), (x, yb - TRIM, zb), (x, yb, zb), (x, ya, za)], WHITE, out)
            base.face([(x, -THICK, za), (x, -THICK, zb), (x, yb - TRIM, zb), (x, ya - TRIM, za)], dark, out)
    base.face([(-T / 2, -THICK, -T / 2), (T / 2, -THICK, -T / 2), (T / 2, -THICK, T / 2), (-T / 2, -THICK, T / 2)],
              dark, (0, -1, 0))
    top = ramp_height(T / 2)
    base.face([(-T / 2, -THICK, T / 2), (T / 2, -THICK, T / 2), (T / 2, top - TRIM, T / 2), (-T / 2, top - TRIM, T / 2)],
              dark, (0, 0, 1))
    base.face([(-T / 2, top - TRIM, T / 2), (T / 2, top - TRIM, T / 2), (T / 2, top, T / 2), (-T / 2, top, T / 2)],
              WHITE, (0, 0, 1))
    base.face([(-T / 2, -THICK, -T / 2), (T / 2, -THICK, -T / 2), (T / 2, -TRIM, -T / 2), (-T / 2, -TRIM, -T / 2)],
              dark, (0, 0, -1))
    return _tile("Ramp", surface, base)


FUNNEL_OUT = BEAM   # the mouth narrows from the full tile to a beam's width
FUNNEL_BANK = 0.6   # how high the banks rise at the tile's sides


def funnel():
    """4 m wide at -Z, 1.2 m at +Z; banked sides guide the ball to the beam."""
    col = c("cyan")
    surface, base = Mesh("FunnelSurface"), Mesh("FunnelBase")
    z0, z1 = -T / 2, T / 2
    w0, w1 = T / 2 - 0.6, FUNNEL_OUT / 2        # half widths of the flat floor
    floor = [(-w0, 0, z0), (-w1, 0, z1), (w1, 0, z1), (w0, 0, z0)]
    surface.face(floor, col, (0, 1, 0))
    dark = mix(col, c("night"), 0.35)
    wall = mix(col, c("violet"), 0.5)   # the banks' outsides stand tall: a light wall, not a dark block
    for sgn in (-1, 1):
        # The bank: from the floor's edge up to the tile's side.
        inner0, inner1 = (sgn * w0, 0, z0), (sgn * w1, 0, z1)
        outer0, outer1 = (sgn * T / 2, FUNNEL_BANK, z0), (sgn * (w1 + 0.5), FUNNEL_BANK, z1)
        surface.face([inner0, inner1, outer1, outer0], _lighter(col), (-sgn * 0.5, 1, 0))
        # The outer wall under the bank's rim, trimmed white.
        base.face([(sgn * T / 2, -THICK, z0), (sgn * (w1 + 0.5), -THICK, z1), (sgn * (w1 + 0.5), FUNNEL_BANK - TRIM, z1),
                   (sgn * T / 2, FUNNEL_BANK - TRIM, z0)], wall, (sgn, 0, 0))
        base.face([(sgn * T / 2, FUNNEL_BANK - TRIM, z0), (sgn * (w1 + 0.5), FUNNEL_BANK - TRIM, z1),
                   (sgn * (w1 + 0.5), FUNNEL_BANK, z1), (sgn * T / 2, FUNNEL_BANK, z0)], WHITE, (sgn, 0, 0))
    wb = w1 + 0.5
    # The banks' ends, closing them where the tile meets its neighbours.
    for sgn in (-1, 1):
        for z, inner, outer, out in ((z0, w0, T / 2, (0, 0, -1)), (z1, w1, wb, (0, 0, 1))):
            base.face([(sgn * inner, -TRIM, z), (sgn * outer, -TRIM, z), (sgn * outer, FUNNEL_BANK, z), (sgn * inner, 0, z)],
                      WHITE, out)
    base.face([(-T / 2, -THICK, z0), (T / 2, -THICK, z0), (wb, -THICK, z1), (-wb, -THICK, z1)], dark, (0, -1, 0))
    for z, hw, out in ((z0, T / 2, (0, 0, -1)), (z1, wb, (0, 0, 1))):
        base.face([(-hw, -THICK, z), (hw, -THICK, z), (hw, -TRIM, z), (-hw, -TRIM, z)], dark, out)
        base.face([(-hw, -TRIM, z), (hw, -TRIM, z), (hw, 0, z), (-hw, 0, z)], WHITE, out)
    return _tile("Funnel", surface, base)


RAIL_H = 0.4


def rail():
    """A 4 m guard rail, 0.4 m high: posts and a round top bar."""
    m = Mesh("Rail")
    for z in (-1.6, 0, 1.6):
        m.box((-0.06, 0, z - 0.06), (0.06, RAIL_H - 0.08, z + 0.06), WHITE, skip=("-y",))
    lathe(m, [(0.0, -T / 2), (0.08, -T / 2), (0.08, T / 2), (0.0, T / 2)], 6,
          lambda b, s: c("magenta") if b == 1 else c("magenta", 0.8),
          frame=lambda p: (p[0], p[2] + RAIL_H - 0.08, p[1]))
    m.box((-0.05, 0.12, -T / 2), (0.05, 0.18, T / 2), c("aqua"))
    return Model("Rail", [Node("Rail", children=[Node("Bar", m)])], ground=False, ao_radius=0.4)


def rail_bend():
    """The guard rail along a bend's outer edge (radius 4 about the corner)."""
    m = Mesh("RailBend")
    cx, cz, R = T / 2, -T / 2, T + 0.08
    a0, a1, seg = math.pi / 2, math.pi, 8
    for k in range(3):
        a = a0 + (a1 - a0) * (k + 0.5) / 3
        x, z = cx + R * math.cos(a), cz + R * math.sin(a)
        m.box((x - 0.06, 0, z - 0.06), (x + 0.06, RAIL_H - 0.08, z + 0.06), WHITE, skip=("-y",))
    for y0, y1, r0, r1, col in ((RAIL_H - 0.16, RAIL_H, R - 0.08, R + 0.08, c("magenta")),
                                (0.12, 0.18, R - 0.05, R + 0.05, c("aqua"))):
        ring(m, y1, r0, r1, seg, col, a0=a0, a1=a1, centre=(cx, cz))
        arc_wall(m, y0, y1, r1, seg, col, a0, a1, (cx, cz))
        arc_wall(m, y0, y1, r0, seg, mix(col, c("night"), 0.2), a0, a1, (cx, cz), outward=False)
        ring(m, y0, r0, r1, seg, mix(col, c("night"), 0.3), out=(0, -1, 0), a0=a0, a1=a1, centre=(cx, cz))
    return Model("RailBend", [Node("RailBend", children=[Node("Bar", m)])], ground=False, ao_radius=0.4)


def ball():
    """Radius 0.5, white and pale grey segments: the material gives the ball its
    colour, so a look change is a material swap."""
    m = Mesh("Ball", material="Ball", ao_strength=0.0)
    sphere(m, (0, 0, 0), 0.5, 10, 16,
           lambda b, s: (1.0, 1.0, 1.0) if (s // 2 + (b >= 5)) % 2 == 0 else (0.72, 0.74, 0.8))
    return Model("Ball", [Node("Ball", m)], materials={"Ball": {"color": (1, 1, 1, 1)}}, ground=False, ao_radius=0.1)


COIN_R = 0.35


def coin():
    """A gold coin standing on edge, axis along local X; with the object
    pitched 90 degrees its spin about local Z turns it about the vertical."""
    m = Mesh("Coin", material="CoinGold", ao_strength=0.2)
    gold, rim = c("gold"), c("gold", 0.82)
    prof = [(0.0, -0.05), (COIN_R * 0.72, -0.05), (COIN_R, -0.06), (COIN_R, 0.06), (COIN_R * 0.72, 0.05), (0.0, 0.05)]
    lathe(m, prof, 14, lambda b, s: rim if b in (1, 2, 3) else gold, frame=along_x, smooth=False)
    # A raised star on each face.
    for side in (-1, 1):
        x = side * 0.058
        pts = []
        for i in range(10):
            r = 0.2 if i % 2 == 0 else 0.09
            a = math.pi / 2 + i * math.pi / 5
            pts.append((x, r * math.sin(a), r * math.cos(a)))
        for i in range(10):
            m.face([(x, 0, 0), pts[i], pts[(i + 1) % 10]], c("white", 1.0) if i % 2 else c("#FFE9A0"), (side, 0, 0))
    return Model("Coin", [Node("Coin", m)], materials={"CoinGold": {"color": (1, 1, 1, 1), "emission": (0.25, 0.18, 0.0)}},
                 ground=False, ao_radius=0.1)


def crate():
    """A 1 m crate: planks framed in darker wood, centred on its origin."""
    m = Mesh("Crate", ao_strength=0.5)
    h = 0.5
    wood, frame = c("wood"), c("wood", 0.62)
    m.box((-h + 0.02, -h + 0.02, -h + 0.02), (h - 0.02, h - 0.02, h - 0.02), wood)
    e = 0.1
    for sx in (-1, 1):
        for sz in (-1, 1):
            m.box((sx * h - e if sx > 0 else -h, -h, sz * h - e if sz > 0 else -h),
                  (h if sx > 0 else -h + e, h, h if sz > 0 else -h + e), frame)
    for sy in (-1, 1):
        y0, y1 = (h - e, h) if sy > 0 else (-h, -h + e)
        m.box((-h + e, y0, -h), (h - e, y1, -h + e), frame)
        m.box((-h + e, y0, h - e), (h - e, y1, h), frame)
        m.box((-h, y0, -h + e), (-h + e, y1, h - e), frame)
        m.box((h - e, y0, -h + e), (h, y1, h - e), frame)
    return Model("Crate", [Node("Crate", m)], ground=False, ao_radius=0.3)


GATE_W = 4.0
GATE_H = 2.2


def laser_gate():
    """Two emitter posts across a 4 m tile, the beam between them, and the
    switch pad that fires it."""
    em = Mesh("LaserEmitters")
    for sx in (-1, 1):
        x = sx * (GATE_W / 2 - 0.25)
        em.box((x - 0.2, 0, -0.2), (x + 0.2, 0.15, 0.2), c("ink"), skip=("-y",))
        em.cylinder((x, 0.15, 0), 0.12, GATE_H - 0.35, 8, c("white"), caps=(False, False))
        em.box((x - 0.22, GATE_H - 0.2, -0.22), (x + 0.22, GATE_H + 0.2, 0.22), c("magenta"))
    lens = Mesh("LaserLenses", material="LaserGlow")
    for sx in (-1, 1):
        x = sx * (GATE_W / 2 - 0.25)
        for y in (0.5, 1.0, 1.5):
            lens.box((x - 0.09, y - 0.09, -0.09), (x + 0.09, y + 0.09, 0.09), c("aqua"))
    beam_m = Mesh("LaserBeam", material="LaserGlow", ao_strength=0.0)
    for y in (0.5, 1.0, 1.5):
        beam_m.box((-(GATE_W / 2 - 0.35), y - 0.05, -0.05), (GATE_W / 2 - 0.35, y + 0.05, 0.05), c("aqua"))
    switch = Mesh("LaserSwitchBase")
    switch.cylinder((0, 0, 0), 0.6, 0.08, 12, c("ink"), caps=(False, True))
    glow = Mesh("LaserSwitchGlow", material="Glow", ao_strength=0.0)
    glow.cylinder((0, 0.08, 0), 0.4, 0.06, 12, c("lemon"), caps=(False, True))
    return Model("LaserGate", [Node("LaserGate", children=[
        Node("Emitters", [em, lens]), Node("Beam", beam_m),
        Node("Switch", switch, position=(0, 0, -3.0)), Node("SwitchGlow", glow, position=(0, 0, -3.0))])],
        materials={"LaserGlow": {"color": (0.6, 0.95, 1.0, 1), "emission": (0.15, 0.78, 0.85)}, "Glow": GLOW},
        ground=False, ao_radius=0.5)


def teleport_pad():
    base = Mesh("TeleportBase")
    lathe(base, [(0.0, 0.0), (1.3, 0.0), (1.4, 0.1), (1.2, 0.2), (0.0, 0.2)], 16, c("violet"), smooth=False)
    ring(base, 0.201, 0.0, 0.7, 16, lambda s: c("night") if s % 2 else c("night", 1.3))
    glow = Mesh("TeleportRing", material="PortalGlow", ao_strength=0.0)
    ring(glow, 0.21, 0.75, 1.1, 16, c("white"))
    lathe(glow, [(1.1, 0.2), (1.1, 0.32), (1.05, 0.32)], 16, c("white"), smooth=False)
    return Model("TeleportPad", [Node("TeleportPad", children=[Node("Base", base), Node("Ring", glow)])],
                 materials={"PortalGlow": {"color": (1, 1, 1, 1), "emission": (0.6, 0.1, 0.7)}},
                 ground=False, ao_radius=0.5)


HAMMER_PIVOT = 4.2


def hammer():
    """A frame over a 4 m tile with the hammer hanging from its pivot; the
    `Pivot` node is the hinge (swing about local Z, across the track)."""
    frame = Mesh("HammerFrame")
    for sx in (-1, 1):
        x = sx * (GATE_W / 2 + 0.2)
        frame.box((x - 0.18, 0, -0.18), (x + 0.18, HAMMER_PIVOT + 0.25, 0.18), c("white"), skip=("-y",))
        frame.box((x - 0.25, 0, -0.25), (x + 0.25, 0.3, 0.25), c("ink"), skip=("-y",))
    frame.box((-(GATE_W / 2 + 0.38), HAMMER_PIVOT - 0.1, -0.2), (GATE_W / 2 + 0.38, HAMMER_PIVOT + 0.35, 0.2), c("aqua"))
    arm = Mesh("HammerArm")
    arm.cylinder((0, -2.9, 0), 0.08, 2.9, 8, c("steel"), caps=(False, False))
    arm.box((-0.18, -0.18, -0.22), (0.18, 0.18, 0.22), c("ink"))
    head = Mesh("HammerHead", ao_strength=0.4)
    # The head: a drum lying along Z, magenta with white bands, centre at y = -3.3.
    prof = [(0.0, -0.7), (0.45, -0.7), (0.5, -0.6), (0.5, 0.6), (0.45, 0.7), (0.0, 0.7)]
    lathe(head, prof, 12, lambda b, s: c("white") if b in (1, 3) else c("magenta"),
          frame=lambda p: (p[0], p[2] - 3.3, p[1]), smooth=True)
    stripes = Mesh("HammerBands")
    for z in (-0.3, 0.3):
        lathe(stripes, [(0.505, z - 0.06), (0.505, z + 0.06)], 12, c("lemon"),
              frame=lambda p: (p[0], p[2] - 3.3, p[1]), smooth=True)
    return Model("Hammer", [Node("Hammer", children=[
        Node("Frame", frame),
        Node("Pivot", position=(0, HAMMER_PIVOT, 0), children=[Node("Arm", arm), Node("Head", [head, stripes])])])],
        ground=False, ao_radius=0.6)


def checkpoint_flag():
    base = Mesh("FlagBase")
    lathe(base, [(0.0, 0.0), (0.35, 0.0), (0.3, 0.12), (0.0, 0.12)], 10, c("ink"), smooth=False)
    base.cylinder((0, 0.12, 0), 0.05, 2.4, 8, c("white"), caps=(False, True))
    lathe(base, [(0.0, 2.52), (0.09, 2.56), (0.0, 2.64)], 8, c("gold"), smooth=True)
    cloth = Mesh("FlagCloth", ao_strength=0.2)
    # A waving flag in two checks of cyan and lemon, both sides.
    xs = [0.05, 0.45, 0.85, 1.2]
    zs = [0.0, 0.12, -0.05, 0.1]
    for i in range(3):
        for j, (y0, y1) in enumerate(((1.8, 2.1), (2.1, 2.4))):
            col = c("aqua") if (i + j) % 2 == 0 else c("lemon")
            pts = [(xs[i], y0, zs[i]), (xs[i + 1], y0, zs[i + 1]), (xs[i + 1], y1, zs[i + 1]), (xs[i], y1, zs[i])]
            cloth.face(pts, col, (0, 0, -1))
            cloth.face(pts, col, (0, 0, 1))
    return Model("CheckpointFlag", [Node("CheckpointFlag", children=[Node("Pole", base), Node("Flag", cloth)])],
                 ground=False, ao_radius=0.4)


def finish_gate():
    """An arch over a 4 m tile with a chequered banner and glowing posts."""
    m = Mesh("FinishArch")
    for sx in (-1, 1):
        x = sx * (GATE_W / 2 + 0.25)
        m.box((x - 0.3, 0, -0.3), (x + 0.3, 0.3, 0.3), c("ink"), skip=("-y",))
        m.cylinder((x, 0.3, 0), 0.2, 3.0, 10, c("white"), caps=(False, False))
    banner = Mesh("FinishBanner", ao_strength=0.3)
    y0, y1, n = 3.3, 4.1, 10
    x0, x1 = -(GATE_W / 2 + 0.55), GATE_W / 2 + 0.55
    for i in range(n):
        for j in range(2):
            xa, xb = x0 + (x1 - x0) * i / n, x0 + (x1 - x0) * (i + 1) / n
            ya, yb = y0 + (y1 - y0) * j / 2, y0 + (y1 - y0) * (j + 1) / 2
            col = c("ink") if (i + j) % 2 == 0 else c("white")
            banner.face([(xa, ya, -0.16), (xa, yb, -0.16), (xb, yb, -0.16), (xb, ya, -0.16)], col, (0, 0, -1))
            banner.face([(xa, ya, 0.16), (xa, yb, 0.16), (xb, yb, 0.16), (xb, ya, 0.16)], col, (0, 0, 1))
    banner.box((x0, y0 - 0.1, -0.15), (x1, y0, 0.15), c("magenta"))
    banner.box((x0, y1, -0.15), (x1, y1 + 0.1, 0.15), c("magenta"))
    banner.box((x0 - 0.05, y0 - 0.1, -0.15), (x0, y1 + 0.1, 0.15), c("magenta"))
    banner.box((x1, y0 - 0.1, -0.15), (x1 + 0.05, y1 + 0.1, 0.15), c("magenta"))
    glow = Mesh("FinishGlow", material="Glow", ao_strength=0.0)
    for sx in (-1, 1):
        x = sx * (GATE_W / 2 + 0.25)
        glow.cylinder((x, 3.0, 0), 0.26, 0.3, 10, c("lemon"), caps=(True, True))
    ring(glow, 0.01, 1.2, 1.6, 16, c("lemon"), a0=0, a1=math.pi, centre=(0, 0))
    return Model("FinishGate", [Node("FinishGate", children=[Node("Arch", [m, banner]), Node("Lights", glow)])],
                 materials={"Glow": GLOW}, ground=False, ao_radius=0.6)


def hurdle():
    """A striped barrier block, 3 x 0.8 x 0.5 m, centred on its origin."""
    m = Mesh("HurdleBlock", ao_strength=0.4)
    w, h, d = 1.5, 0.4, 0.25
    m.box((-w, -h, -d), (w, h, d), c("white"))
    for i in range(6):
        x0 = -w + i * (2 * w / 6)
        if i % 2 == 0:
            m.face([(x0, -h, -d - 0.005), (x0, h, -d - 0.005), (x0 + 2 * w / 6, h, -d - 0.005),
                    (x0 + 2 * w / 6, -h, -d - 0.005)], c("magenta"), (0, 0, -1))
            m.face([(x0, -h, d + 0.005), (x0, h, d + 0.005), (x0 + 2 * w / 6, h, d + 0.005),
                    (x0 + 2 * w / 6, -h, d + 0.005)], c("magenta"), (0, 0, 1))
    return Model("Hurdle", [Node("Hurdle", m)], ground=False, ao_radius=0.3)


def jet_platform():
    """A hover platform, 3 x 3 m, with glowing jets underneath; its top is y = 0."""
    top, base = Mesh("JetSurface"), Mesh("JetBase")
    _checker(top, -1.5, 1.5, -1.5, 1.5, c("violet"))
    dark = mix(c("violet"), c("night"), 0.35)
    base.box((-1.5, -0.35, -1.5), (1.5, -TRIM, 1.5), dark, skip=("+y",))
    for x, out in ((-1.5, (-1, 0, 0)), (1.5, (1, 0, 0))):
        base.face([(x, -TRIM, -1.5), (x, -TRIM, 1.5), (x, 0, 1.5), (x, 0, -1.5)], WHITE, out)
    for z, out in ((-1.5, (0, 0, -1)), (1.5, (0, 0, 1))):
        base.face([(-1.5, -TRIM, z), (1.5, -TRIM, z), (1.5, 0, z), (-1.5, 0, z)], WHITE, out)
    jets = Mesh("JetFlames", material="Glow", ao_strength=0.0)
    for sx in (-1, 1):
        for sz in (-1, 1):
            jets.cylinder((sx * 0.9, -0.7, sz * 0.9), 0.0, 0.35, 8, c("lemon"), caps=(False, True), top_radius=0.28)
    return Model("JetPlatform", [Node("JetPlatform", children=[Node("Surface", top), Node("Base", [base, jets])])],
                 materials={"Glow": GLOW}, ground=False, ao_radius=0.5)


def change_gate():
    """The ball-change gate: a glowing hoop standing across a 4 m tile."""
    hoop = Mesh("ChangeHoop", ao_strength=0.3)
    glow = Mesh("ChangeGlow", material="Glow", ao_strength=0.0)
    seg, R = 16, 1.9
    for s in range(seg):
        a0, a1 = math.pi * s / seg, math.pi * (s + 1) / seg
        for mesh, r0, r1, dz in ((hoop, R, R + 0.3, 0.22), (glow, R - 0.12, R, 0.12)):
            p = [(r0 * math.cos(a0), r0 * math.sin(a0)), (r1 * math.cos(a0), r1 * math.sin(a0)),
                 (r1 * math.cos(a1), r1 * math.sin(a1)), (r0 * math.cos(a1), r0 * math.sin(a1))]
            col = (c("white") if s % 2 else c("violet")) if mesh is hoop else c("lemon")
            for z, out in ((-dz, (0, 0, -1)), (dz, (0, 0, 1))):
                mesh.face([(x, y, z) for x, y in p], col, out)
            am = (a0 + a1) / 2
            mesh.face([(p[1][0], p[1][1], -dz), (p[2][0], p[2][1], -dz), (p[2][0], p[2][1], dz), (p[1][0], p[1][1], dz)],
                      col, (math.cos(am), math.sin(am), 0))
            mesh.face([(p[0][0], p[0][1], -dz), (p[3][0], p[3][1], -dz), (p[3][0], p[3][1], dz), (p[0][0], p[0][1], dz)],
                      col, (-math.cos(am), -math.sin(am), 0))
    return Model("ChangeGate", [Node("ChangeGate", children=[Node("Hoop", hoop), Node("Glow", glow)])],
                 materials={"Glow": GLOW}, ground=False, ao_radius=0.4)


# file, builder, budget (tiles within the track-tile budget, props within the prop budget)
MODELS = [
    ("ballrun_straight.glb", straight, 200),
    ("ballrun_bend.glb", bend, 200),
    ("ballrun_ramp.glb", ramp, 200),
    ("ballrun_beam.glb", beam, 200),
    ("ballrun_gap.glb", gap, 200),
    ("ballrun_funnel.glb", funnel, 200),
    ("ballrun_rail.glb", rail, 200),
    ("ballrun_rail_bend.glb", rail_bend, 200),
    ("ballrun_ball.glb", ball, 400),
    ("ballrun_coin.glb", coin, 400),
    ("ballrun_crate.glb", crate, 400),
    ("ballrun_laser_gate.glb", laser_gate, 400),
    ("ballrun_teleport_pad.glb", teleport_pad, 400),
    ("ballrun_hammer.glb", hammer, 400),
    ("ballrun_checkpoint_flag.glb", checkpoint_flag, 400),
    ("ballrun_finish_gate.glb", finish_gate, 400),
    ("ballrun_hurdle.glb", hurdle, 400),
    ("ballrun_jet_platform.glb", jet_platform, 400),
    ("ballrun_change_gate.glb", change_gate, 400),
]
