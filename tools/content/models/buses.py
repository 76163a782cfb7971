"""The five buses of the garage, one file each (bus1.glb ... bus5.glb), in the
prefabs' order and sizes (tools/content/buses.py places them).

A bus faces +Z, the way the vehicle drives (not -Z like the street props), its
origin on the ground under the middle of its length, so the Model sits under
the prefab's root untransformed. Nodes under `Bus`:

- `Body`: the shell (livery in the vertex colours), `Glass`: the window band,
  windscreen and rear window (see-through from both sides), `Interior`: floor,
  ceiling, inner walls, seats and poles, `Cab`: the driver's platform, seat,
  dashboard and `SteeringWheel`.
- `DoorFront`, `DoorMiddle`, `DoorRear` (as the bus has them) on the right
  side, each with leaves `LeafFore` and `LeafAft` hinged at the opening's
  edges; a leaf turns 90 degrees inwards about Y to open.
- `WheelFL` ... `WheelRR` (and `WheelML`, `WheelMR` on three axles): the node
  is the hub, axis X, with `Tyre` and `Rim` parts; the vehicle code moves them.
- `HeadLights`, `BackLights`, `DestinationSign`, `Mirrors`.

Inside faces exist wherever the driver's camera looks (the renderer culls back
faces), so the cabin reads as a cabin and the road shows through the glass.
"""
import math

from kit import Mesh, Model, Node
from bus_shapes import bake_ao_into_colours, ring, sign_text, wheel_x

WIDTH = 2.55
HW = WIDTH / 2
WHEEL_RADIUS = 0.5
TRACK = 1.05          # hub x, as the wheel colliders
FLOOR = 0.32          # underside of the shell
INNER_FLOOR = 0.45
WINDOW_LO, WINDOW_HI = 1.2, 2.5
DOOR_WIDTH = 1.2
ARCH = 0.62           # half length of a wheel arch
RUB_LO, RUB_HI = 0.5, 0.58  # the rubbing strip along the skirt
CHAMFER = 0.16        # the rounded-off vertical and roof edges
TAIL_Y = 1.25         # the tail lamps' centre height (the prefab's flares sit there)
TAIL_X = 1.0

# As the prefabs: length, height, axles (z, front first), destination, livery
# (lower, upper, roof, stripe; optional skirt below the rubbing strip, band
# along the roof line), seat colour, doors (centre z, width) on the right;
# coaches have luggage bays, high-backed seats and no grab poles.
BUSES = [
    dict(name="Bus1", length=10.5, height=3.0, axles=[3.3, -3.0], sign="12 CENTRE",
         lower="red", upper="red", roof="white", stripe="white", seats="blue",
         doors=[("DoorFront", 4.55, 1.1), ("DoorMiddle", 0.0, 1.2)]),
    dict(name="Bus2", length=12.0, height=3.1, axles=[3.9, -2.4, -3.8], sign="7 STATION",
         lower="blue", upper="white", roof="white", stripe="yellow", seats="slate",
         doors=[("DoorFront", 5.2, 1.2), ("DoorMiddle", 1.6, 1.2), ("DoorRear", -0.7, 1.2)]),
    dict(name="Bus3", length=9.5, height=2.9, axles=[3.0, -2.7], sign="H HARBOUR",
         lower="yellow", upper="yellow", roof="white", stripe="navy", seats="teal", skirt="navy",
         doors=[("DoorFront", 4.12, 0.92), ("DoorMiddle", 0.1, 1.2)]),
    dict(name="Bus4", length=12.8, height=3.4, axles=[4.1, -2.6, -4.0], sign="X1 AIRPORT", coach=True,
         lower="green", upper="white", roof="white", stripe="yellow", seats="navy", band="green",
         doors=[("DoorFront", 5.45, 1.1), ("DoorMiddle", -1.1, 1.2)]),
    dict(name="Bus5", length=13.0, height=3.6, axles=[4.2, -2.7, -4.1], sign="N5 NIGHT", coach=True,
         lower="navy", upper="navy", roof="navy", stripe="yellow", seats="red", band="yellow",
         doors=[("DoorFront", 5.55, 1.1), ("DoorMiddle", -1.2, 1.2)]),
]

MATERIALS = {
    "Glass": {"color": (0.028, 0.064, 0.11, 0.45)},
    "HeadLamp": {"color": (1, 1, 1, 1), "emission": (0.9, 0.88, 0.75)},
    "TailLamp": {"color": (0.75, 0.06, 0.03, 1), "emission": (0.5, 0.02, 0.01)},
    "SignGlow": {"color": (1, 0.62, 0.1, 1), "emission": (1.0, 0.55, 0.05)},
}


def wheel_names(axles):
    tags = ("F", "M", "R") if len(axles) == 3 else ("F", "R")
    return [("Wheel" + tags[i] + side, sx, z) for i, z in enumerate(axles) for side, sx in (("L", -1), ("R", 1))]


def cut(lo, hi, holes):
    """[lo, hi] without the (a, b) holes, as a list of intervals."""
    out, at = [], lo
    for a, b in sorted(holes):
        if b <= at or a >= hi:
            continue
        if a > at:
            out.append((at, a))
        at = max(at, b)
    if at < hi:
        out.append((at, hi))
    return out


def side_quad(mesh, s, x, z0, z1, y0, y1, color):
    mesh.face([(x, y0, z0), (x, y0, z1), (x, y1, z1), (x, y1, z0)], color, (s, 0, 0))


def build_shell(b):
    L, H = b["length"], b["height"]
    zf, zr = L / 2 - CHAMFER, -L / 2 + CHAMFER
    body = Mesh("Body")
    glass = Mesh("Glass", material="Glass", ao_strength=0.0)
    arches = [(z - ARCH, z + ARCH) for z in b["axles"]]
    doors = [(z - w / 2, z + w / 2) for _, z, w in b["doors"]]
    stripe_lo, stripe_hi = WINDOW_LO - 0.16, WINDOW_LO - 0.06
    for s in (-1, 1):
        x = s * HW
        door_gaps = doors if s > 0 else []
        # Skirt below the windows, cut round the arches and the doors.
        for z0, z1 in cut(zr, zf, arches + door_gaps):
            side_quad(body, s, x, z0, z1, FLOOR, RUB_LO, b.get("skirt", b["lower"]))
            side_quad(body, s, x, z0, z1, RUB_HI, stripe_lo, b["lower"])
            side_quad(body, s, x, z0, z1, stripe_hi, WINDOW_LO, b["lower"])
            # The rubbing strip stands proud of the panels.
            body.box((min(x, x + s * 0.025), RUB_LO, z0), (max(x, x + s * 0.025), RUB_HI, z1), "asphalt",
                     skip=("-x" if s > 0 else "+x",))
        for z0, z1 in cut(zr, zf, door_gaps):
            side_quad(body, s, x, z0, z1, stripe_lo, stripe_hi, b["stripe"])
        for a, c in arches:
            # The panel over an arch: a half octagon round the tyre.
            outline = [(a, FLOOR), (a, 0.72), (a + 0.2, stripe_lo - 0.02), (c - 0.2, stripe_lo - 0.02),
                       (c, 0.72), (c, FLOOR)]
            for (za, ya), (zb, yb) in zip(outline[1:-2], outline[2:-1]):
                body.face([(x, ya, za), (x, yb, zb), (x, stripe_lo, zb), (x, stripe_lo, za)], b["lower"], (s, 0, 0))
            body.face([(x, 0.72, a), (x, stripe_lo, a), (x, stripe_lo, a + 0.2), (x, stripe_lo - 0.02, a + 0.2)],
                      b["lower"], (s, 0, 0))
            body.face([(x, 0.72, c), (x, stripe_lo - 0.02, c - 0.2), (x, stripe_lo, c - 0.2), (x, stripe_lo, c)],
                      b["lower"], (s, 0, 0))
            # The wheel well: dark walls inside the arch, so nothing shows through.
            xi, top = s * (HW - 0.42), stripe_lo - 0.02
            body.face([(xi, FLOOR, a), (xi, FLOOR, c), (xi, top, c), (xi, top, a)], "tyre", (s, 0, 0))
            body.face([(xi, top, a), (xi, top, c), (x, top, c), (x, top, a)], "tyre", (0, -1, 0))
            for zz, fz in ((a, 1), (c, -1)):
                body.face([(xi, FLOOR, zz), (x, FLOOR, zz), (x, top, zz), (xi, top, zz)], "tyre", (0, 0, fz))
        # Window band: panes between pillars; none where a door opens.
        for z0, z1 in cut(zr, zf, door_gaps):
            n = max(1, int(round((z1 - z0) / 1.4)))
            for i in range(n + 1):
                zp = z0 + (z1 - z0) * i / n
                pz0, pz1 = max(z0, zp - 0.07), min(z1, zp + 0.07)
                body.box((x - 0.03 if s > 0 else x - 0.02, WINDOW_LO, pz0), (x + 0.02 if s > 0 else x + 0.03, WINDOW_HI, pz1),
                         "tyre", skip=("-y", "+y"))
            glass.box((x - 0.015, WINDOW_LO, z0), (x + 0.015, WINDOW_HI, z1), "white", skip=("-y", "+y", "-z", "+z"))
        # Above the windows the upper livery, on coaches a band along the roof line.
        if "band" in b:
            side_quad(body, s, x, zr, zf, WINDOW_HI, H - CHAMFER - 0.3, b["upper"])
            side_quad(body, s, x, zr, zf, H - CHAMFER - 0.3, H - CHAMFER - 0.12, b["band"])
            side_quad(body, s, x, zr, zf, H - CHAMFER - 0.12, H - CHAMFER, b["upper"])
        else:
            side_quad(body, s, x, zr, zf, WINDOW_HI, H - CHAMFER, b["upper"])
        if b.get("coach"):
            # Luggage bays between the axles: seams and a handle on each lid.
            lo_z, hi_z = b["axles"][1] + ARCH + 0.15, b["axles"][0] - ARCH - 0.15
            for z0, z1 in cut(lo_z, hi_z, [(a - 0.1, c + 0.1) for a, c in door_gaps]):
                n = max(1, int((z1 - z0) / 1.6))
                for i in range(n + 1):
                    zs = z0 + (z1 - z0) * i / n
                    xs0, xs1 = sorted((x, x + s * 0.012))
                    body.box((xs0, RUB_HI + 0.04, zs - 0.015), (xs1, stripe_lo - 0.06, zs + 0.015), "tyre",
                             skip=("-x" if s > 0 else "+x",))
                    if i < n:
                        zm = zs + (z1 - z0) / n / 2
                        body.box((xs0, 0.8, zm - 0.12), (xs1 + s * 0.01 if s > 0 else xs1, 0.84, zm + 0.12), "metal",
                                 skip=("-x" if s > 0 else "+x",))
        for z0, z1 in door_gaps:
            side_quad(body, s, x, z0, z1, WINDOW_HI - 0.06, WINDOW_HI, "metal")
        # Roof edge, rounded in two facets.
        xm, ym = s * (HW - CHAMFER * 0.3), H - CHAMFER * 0.3
        body.face([(x, H - CHAMFER, zr), (x, H - CHAMFER, zf), (xm, ym, zf), (xm, ym, zr)], b["roof"], (s, 0.4, 0))
        body.face([(xm, ym, zr), (xm, ym, zf), (s * (HW - CHAMFER), H, zf), (s * (HW - CHAMFER), H, zr)], b["roof"], (s, 2.5, 0))
        # Marker lamps along the skirt.
        for zz in (zr + 0.6, 0.5 * (zr + zf) - 0.3, zf - 0.9):
            if any(a - 0.1 < zz < c + 0.1 for a, c in arches + door_gaps):
                continue
            xs0, xs1 = sorted((x, x + s * 0.02))
            body.box((xs0, RUB_HI + 0.06, zz - 0.06), (xs1, RUB_HI + 0.12, zz + 0.06), "ochre", skip=("-x" if s > 0 else "+x",))
    # Nose and tail corners: chamfers from the sides to the end faces.
    for s in (-1, 1):
        for zs, ze, fz in ((zf, L / 2, 1), (zr, -L / 2, -1)):
            xa, xb = s * HW, s * (HW - CHAMFER)
            bands = [(FLOOR, RUB_LO, b.get("skirt", b["lower"])), (RUB_LO, RUB_HI, "asphalt"),
                     (RUB_HI, stripe_lo, b["lower"]), (stripe_lo, stripe_hi, b["stripe"]),
                     (stripe_hi, WINDOW_LO, b["lower"]), (WINDOW_HI, H - CHAMFER, b["upper"])]
            for y0, y1, col in bands:
                body.face([(xa, y0, zs), (xb, y0, ze), (xb, y1, ze), (xa, y1, zs)], col, (s, 0, fz))
            glass.face([(xa, WINDOW_LO, zs), (xb, WINDOW_LO, ze), (xb, WINDOW_HI, ze), (xa, WINDOW_HI, zs)], "white", (s, 0, fz))
            glass.face([(xa, WINDOW_LO, zs), (xb, WINDOW_LO, ze), (xb, WINDOW_HI, ze), (xa, WINDOW_HI, zs)], "white", (-s, 0, -fz))
            body.face([(xa, H - CHAMFER, zs), (xb, H - CHAMFER, ze), (s * (HW - 2 * CHAMFER), H, ze), (s * (HW - CHAMFER), H, zs)],
                      b["roof"], (s, 1, fz))
    # Roof and underside.
    xe, xr = HW - 2 * CHAMFER, HW - CHAMFER
    roof = [(xr, H, zr), (xr, H, zf), (xe, H, L / 2), (-xe, H, L / 2), (-xr, H, zf), (-xr, H, zr), (-xe, H, -L / 2), (xe, H, -L / 2)]
    body.face(roof, b["roof"], (0, 1, 0))
    body.face([(p[0] / abs(p[0]) * (abs(p[0]) + CHAMFER), FLOOR, p[2]) for p in roof], "tyre", (0, -1, 0))
    # Roof pods (the air conditioning, on the coach a luggage spoiler).
    body.box((-0.8, H, -0.6), (0.8, H + 0.22, 1.4), "metal", skip=("-y",))
    body.box((-0.7, H + 0.22, -0.4), (0.7, H + 0.26, 1.2), "white", skip=("-y",))
    # Roof hatches fore and aft.
    for zh in (L / 2 - 2.2, -L / 2 + 2.0):
        body.box((-0.45, H, zh - 0.4), (0.45, H + 0.06, zh + 0.4), "metal", skip=("-y",))
        body.box((-0.38, H + 0.06, zh - 0.33), (0.38, H + 0.1, zh + 0.33), "slate", skip=("-y",))
    build_front(body, glass, b)
    build_rear(body, glass, b)
    return body, glass


def end_band(mesh, z, fz, y0, y1, color, inset=0.0):
    x = HW - CHAMFER - inset
    mesh.face([(-x, y0, z), (x, y0, z), (x, y1, z), (-x, y1, z)], color, (0, 0, fz))


def end_top(mesh, z, fz, y0, color):
    x0, x1 = HW - CHAMFER, HW - 2 * CHAMFER
    H = y0 + CHAMFER
    mesh.face([(-x0, y0, z), (x0, y0, z), (x1, H, z), (-x1, H, z)], color, (0, 0, fz))


def build_front(body, glass, b):
    L, H = b["length"], b["height"]
    z = L / 2
    screen_lo, screen_hi = 1.1, H - 0.45
    end_band(body, z, 1, FLOOR, 0.6, b["lower"])
    end_band(body, z, 1, 0.6, screen_lo, b["lower"])
    end_band(body, z, 1, screen_hi, H - CHAMFER, "tyre")
    end_top(body, z, 1, H - CHAMFER, b["roof"])
    # Windscreen: split in two by a slim pillar, framed in black, wipers parked.
    x = HW - CHAMFER
    glass.box((-x, screen_lo, z - 0.03), (x, screen_hi, z - 0.005), "white", skip=("-x", "+x", "-y", "+y"))
    body.box((-x, screen_lo - 0.06, z - 0.02), (x, screen_lo, z + 0.02), "tyre", skip=("-y",))
    body.box((-0.04, screen_lo, z - 0.02), (0.04, screen_hi, z + 0.01), "tyre", skip=("-y", "+y"))
    for wx in (-0.75, 0.35):
        body.box((wx, screen_lo + 0.02, z + 0.005), (wx + 0.5, screen_lo + 0.05, z + 0.03), "tyre", skip=("-y",))
    # Bumper across the front, a grille in it.
    body.box((-HW + 0.05, FLOOR - 0.05, z - 0.05), (HW - 0.05, 0.55, z + 0.1), "asphalt", skip=("-y", "-z"))
    body.box((-0.6, 0.3, z + 0.1), (0.6, 0.45, z + 0.11), "tyre", skip=("-y", "-z"))


def build_rear(body, glass, b):
    L, H = b["length"], b["height"]
    z = -L / 2
    # The side stripes run on round the back; a coach's rear window sits high over its engine.
    stripe_lo, stripe_hi = WINDOW_LO - 0.16, WINDOW_LO - 0.06
    rear_lo, rear_hi = (WINDOW_LO + 0.6, WINDOW_HI - 0.2) if b.get("coach") else (WINDOW_LO + 0.2, WINDOW_HI - 0.3)
    end_band(body, z, -1, FLOOR, 0.6, b.get("skirt", b["lower"]))
    end_band(body, z, -1, 0.6, stripe_lo, b["lower"])
    end_band(body, z, -1, stripe_lo, stripe_hi, b["stripe"])
    end_band(body, z, -1, stripe_hi, rear_lo, b["lower"] if rear_lo < WINDOW_HI else b["upper"])
    if "band" in b:
        end_band(body, z, -1, rear_hi, H - CHAMFER - 0.3, b["upper"])
        end_band(body, z, -1, H - CHAMFER - 0.3, H - CHAMFER - 0.12, b["band"])
        end_band(body, z, -1, H - CHAMFER - 0.12, H - CHAMFER, b["upper"])
    else:
        end_band(body, z, -1, rear_hi, H - CHAMFER, b["upper"])
    end_top(body, z, -1, H - CHAMFER, b["roof"])
    x = HW - CHAMFER
    glass.box((-x, rear_lo, z + 0.005), (x, rear_hi, z + 0.03), "white", skip=("-x", "+x", "-y", "+y"))
    # Engine grille and the rear bumper.
    for i in range(4):
        y = 0.7 + i * 0.1
        body.box((-0.7, y, z - 0.04), (0.7, y + 0.05, z), "tyre", skip=("+z",))
    body.box((-HW + 0.05, FLOOR - 0.05, z - 0.1), (HW - 0.05, 0.55, z + 0.05), "asphalt", skip=("-y", "+z"))


def build_lights(b):
    L = b["length"]
    head = Mesh("HeadLights", material="HeadLamp", ao_strength=0.0)
    tail = Mesh("BackLights", material="TailLamp", ao_strength=0.0)
    trim = Mesh("LightTrim")
    for s in (-1, 1):
        x0, x1 = sorted((s * 0.72, s * 1.05))
        head.box((x0, 0.7, L / 2), (x1, 0.88, L / 2 + 0.04), "white", skip=("-z",))
        trim.box((x0 - 0.03, 0.67, L / 2), (x1 + 0.03, 0.91, L / 2 + 0.02), "tyre", skip=("-z",))
        ix0, ix1 = sorted((s * 1.08, s * 1.2))
        trim.box((ix0, 0.7, L / 2), (ix1, 0.88, L / 2 + 0.04), "ochre", skip=("-z",))
        tx0, tx1 = sorted((s * (TAIL_X - 0.12), s * (TAIL_X + 0.12)))
        tail.box((tx0, TAIL_Y - 0.3, -L / 2 - 0.04), (tx1, TAIL_Y + 0.3, -L / 2), "white", skip=("+z",))
        trim.box((tx0, TAIL_Y - 0.48, -L / 2 - 0.04), (tx1, TAIL_Y - 0.34, -L / 2), "ochre", skip=("+z",))
    return Node("HeadLights", head), Node("BackLights", tail), Node("LightTrim", trim)


def build_sign(b):
    L, H = b["length"], b["height"]
    panel = Mesh("SignPanel")
    lit = Mesh("SignText", material="SignGlow", ao_strength=0.0)
    z = L / 2 + 0.01
    y0, y1 = H - 0.4, H - 0.14
    panel.box((-0.95, y0, z - 0.01), (0.95, y1, z + 0.01), "tyre", skip=("-z",))
    sign_text(lit, b["sign"], (0, (y0 + y1) / 2, z + 0.012), 0.17, 1)
    route = b["sign"].split(" ")[0]
    zr = -L / 2 - 0.01
    panel.box((-0.35, WINDOW_HI - 0.28, zr - 0.01), (0.35, WINDOW_HI - 0.06, zr + 0.01), "tyre", skip=("+z",))
    sign_text(lit, route, (0, WINDOW_HI - 0.17, zr - 0.012), 0.15, -1)
    return Node("DestinationSign", [panel, lit])


def build_mirrors(b):
    L, H = b["length"], b["height"]
    m = Mesh("Mirrors")
    for s in (-1, 1):
        # A swan-neck arm from the roof corner, the mirror hanging ahead of the windscreen.
        xa, xb = sorted((s * (HW - 0.1), s * (HW + 0.18)))
        m.box((xa, H - 0.5, L / 2 - 0.35), (xb, H - 0.44, L / 2 - 0.29), "tyre")
        xc, xd = sorted((s * (HW + 0.12), s * (HW + 0.18)))
        m.box((xc, H - 0.5, L / 2 - 0.32), (xd, H - 0.44, L / 2 + 0.22), "tyre")
        xe, xf = sorted((s * (HW + 0.06), s * (HW + 0.26)))
        m.box((xe, H - 0.95, L / 2 + 0.18), (xf, H - 0.44, L / 2 + 0.26), "tyre")
        m.box((xe + 0.02, H - 0.92, L / 2 + 0.175), (xf - 0.02, H - 0.47, L / 2 + 0.18), "metal", skip=("+z",))
    return Node("Mirrors", m)


def build_wheel(name, sx, z):
    tyre = Mesh(name + "Tyre")
    wheel_x(tyre, WHEEL_RADIUS, 0.15, 20, "tyre")
    rim = Mesh(name + "Rim")
    wheel_x(rim, 0.31, 0.155, 20, "metal")
    wheel_x(rim, 0.11, 0.17, 8, "white")
    # Five wheel nuts per face, so a turning wheel shows it turns.
    for side in (-1, 1):
        for k in range(5):
            a = 2 * math.pi * k / 5
            cy, cz = math.cos(a) * 0.19, math.sin(a) * 0.19
            x0, x1 = sorted((side * 0.155, side * 0.185))
            rim.box((x0, cy - 0.03, cz - 0.03), (x1, cy + 0.03, cz + 0.03), "asphalt",
                    skip=("-x",) if side > 0 else ("+x",))
    return Node(name, [], position=(sx * TRACK, WHEEL_RADIUS, z), children=[Node("Tyre", tyre), Node("Rim", rim)])


def build_door(name, zc, width, b):
    """Two leaves meeting in the middle of the opening, each hinged at its
    outer edge: `LeafFore` at the front edge, `LeafAft` at the rear."""
    x = HW - 0.03
    half = width / 2
    leaves = []
    for leaf, hinge, sign in (("LeafFore", zc + half, -1), ("LeafAft", zc - half, 1)):
        frame = Mesh(name + leaf)
        pane = Mesh(name + leaf + "Glass", material="Glass", ao_strength=0.0)
        z0, z1 = sorted((0.0, sign * (half - 0.01)))
        frame.box((-0.025, FLOOR + 0.03, z0), (0.025, 0.9, z1), b["lower"])
        frame.box((-0.025, WINDOW_HI - 0.12, z0), (0.025, WINDOW_HI - 0.06, z1), "tyre")
        e0, e1 = (z0, z0 + 0.05) if sign > 0 else (z1 - 0.05, z1)
        frame.box((-0.025, 0.9, e0), (0.025, WINDOW_HI - 0.12, e1), "tyre", skip=("-y", "+y"))
        m0, m1 = (z1 - 0.04, z1) if sign > 0 else (z0, z0 + 0.04)
        frame.box((-0.03, 0.9, m0), (0.03, WINDOW_HI - 0.12, m1), "metal", skip=("-y", "+y"))
        pane.box((-0.01, 0.9, z0), (0.01, WINDOW_HI - 0.12, z1), "white", skip=("-y", "+y"))
        leaves.append(Node(leaf, [frame, pane], position=(0, 0, hinge - zc)))
    return Node(name, [], position=(x, 0, zc), children=leaves)


def build_interior(b):
    L, H = b["length"], b["height"]
    inner = Mesh("Interior", ao_strength=0.5)
    xi = HW - 0.06
    zi0, zi1 = -L / 2 + 0.08, L / 2 - 0.08
    ceiling = H - 0.14
    doors = [(z - w / 2, z + w / 2) for _, z, w in b["doors"]]
    inner.face([(-xi, INNER_FLOOR, zi0), (xi, INNER_FLOOR, zi0), (xi, INNER_FLOOR, zi1), (-xi, INNER_FLOOR, zi1)], "asphalt", (0, 1, 0))
    inner.face([(-xi, ceiling, zi0), (xi, ceiling, zi0), (xi, ceiling, zi1), (-xi, ceiling, zi1)], "cream", (0, -1, 0))
    for s in (-1, 1):
        gaps = doors if s > 0 else []
        for z0, z1 in cut(zi0, zi1, gaps):
            side_quad(inner, -s, s * xi, z0, z1, INNER_FLOOR, WINDOW_LO, "pavement")
        side_quad(inner, -s, s * xi, zi0, zi1, WINDOW_HI, ceiling, "cream")
        for z0, z1 in gaps:
            side_quad(inner, -s, s * xi, z0, z1, WINDOW_HI, ceiling, "cream")
        # Humps over the wheels, seats on top of them.
        for z in b["axles"]:
            x0, x1 = sorted((s * (xi - 0.42), s * xi))
            inner.box((x0, INNER_FLOOR, z - ARCH), (x1, 1.0, z + ARCH), "slate", skip=("-y", "+x" if s > 0 else "-x"))
    for z, fz in ((zi1, -1), (zi0, 1)):
        inner.face([(-xi, INNER_FLOOR, z), (xi, INNER_FLOOR, z), (xi, 1.1, z), (-xi, 1.1, z)], "pavement", (0, 0, fz))
    inner.face([(-xi, H - 0.45, zi1), (xi, H - 0.45, zi1), (xi, ceiling, zi1), (-xi, ceiling, zi1)], "tyre", (0, 0, -1))
    rear_lo, rear_hi = (WINDOW_LO + 0.6, WINDOW_HI - 0.2) if b.get("coach") else (WINDOW_LO + 0.2, WINDOW_HI - 0.3)
    inner.face([(-xi, 1.1, zi0), (xi, 1.1, zi0), (xi, rear_lo, zi0), (-xi, rear_lo, zi0)], "pavement", (0, 0, 1))
    inner.face([(-xi, rear_hi, zi0), (xi, rear_hi, zi0), (xi, ceiling, zi0), (-xi, ceiling, zi0)], "cream", (0, 0, 1))
    # Seats in pairs facing forward, from behind the cab to the back, clear of the doors.
    seat_z = L / 2 - 2.0
    busy = [(a - 0.35, c + 0.25) for a, c in doors]
    while seat_z > -L / 2 + 0.6:
        for s in (-1, 1):
            if s > 0 and any(a < seat_z < c for a, c in busy):
                continue
            on_hump = any(abs(seat_z - z) < ARCH for z in b["axles"])
            base = 1.0 if on_hump else INNER_FLOOR
            x0, x1 = sorted((s * 0.25, s * (xi - 0.05)))
            inner.box((x0, base + (0.0 if on_hump else 0.0), seat_z - 0.25), (x1, max(base, 0.88), seat_z + 0.2),
                      b["seats"], skip=("-y",))
            back = 0.85 if b.get("coach") else 0.55
            inner.box((x0, max(base, 0.88), seat_z - 0.3), (x1, max(base, 0.88) + back, seat_z - 0.22), b["seats"])
            if b.get("coach"):
                inner.box((x0 + 0.05, max(base, 0.88) + back, seat_z - 0.31), (x1 - 0.05, max(base, 0.88) + back + 0.08,
                          seat_z - 0.21), "white", skip=("-y",))
        seat_z -= 0.8
    # Yellow grab poles by each door.
    for a, c in ([] if b.get("coach") else doors):
        for z in (a - 0.08, c + 0.08):
            inner.cylinder((xi - 0.15, INNER_FLOOR, z), 0.025, ceiling - INNER_FLOOR, 6, "yellow", caps=(False, False))
    return Node("Interior", inner)


def build_cab(b):
    L, H = b["length"], b["height"]
    cab = Mesh("Cab", ao_strength=0.5)
    eye_z = L / 2 - 1.0
    xi = HW - 0.06
    # Raised platform, the seat on its pedestal, a screen behind the driver.
    cab.box((-xi, INNER_FLOOR, eye_z - 0.7), (-0.05, 0.85, L / 2 - 0.1), "slate", skip=("-y",))
    cab.box((-0.75, 0.85, eye_z - 0.2), (-0.45, 1.2, eye_z + 0.05), "asphalt", skip=("-y",))
    cab.box((-0.85, 1.2, eye_z - 0.3), (-0.35, 1.32, eye_z + 0.2), "navy", skip=("-y",))
    cab.box((-0.85, 1.32, eye_z - 0.42), (-0.35, 2.05, eye_z - 0.3), "navy")
    cab.box((-0.05, INNER_FLOOR, eye_z - 0.7), (0.0, 2.1, eye_z - 0.1), "metal")
    # Dashboard: the wide console under the windscreen, a hooded binnacle before the wheel.
    dash_lo, dash_hi = 1.5, 1.68
    cab.box((-xi, 0.85, L / 2 - 0.55), (xi, dash_lo, L / 2 - 0.1), "asphalt", skip=("-y",))
    cab.face([(-xi, dash_lo, L / 2 - 0.55), (-xi, dash_hi, L / 2 - 0.1), (xi, dash_hi, L / 2 - 0.1), (xi, dash_lo, L / 2 - 0.55)],
             "tyre", (0, 1, -0.3))
    cab.box((-0.98, 1.35, eye_z + 0.42), (-0.22, 1.74, eye_z + 0.62), "tyre")
    cab.box((-1.0, 1.74, eye_z + 0.38), (-0.2, 1.77, eye_z + 0.62), "asphalt")
    dials = Mesh("CabDials", material="SignGlow", ao_strength=0.0)
    for dx in (-0.82, -0.6, -0.38):
        dials.box((dx - 0.07, 1.56, eye_z + 0.415), (dx + 0.07, 1.68, eye_z + 0.42), "white", skip=("+z",))
    wheel = Mesh("SteeringWheelRim")
    ring(wheel, (0, 0, 0), 0.21, 0.02, 14, "tyre", 55)
    for a in (0, 2.1, 4.2):
        ca, sa = math.cos(a), math.sin(a)
        t = math.radians(55)
        v = (0.0, math.sin(t), math.cos(t))
        ex, ey, ez = ca * 0.2, v[1] * sa * 0.2, v[2] * sa * 0.2
        wheel.face([(-0.015 * sa, -0.015, 0), (ex, ey - 0.015, ez), (ex, ey + 0.015, ez), (0.015 * sa, 0.015, 0)], "tyre", (0, 1, -0.5))
    wheel.cylinder((0, -0.02, 0), 0.05, 0.04, 8, "metal")
    column = Mesh("SteeringColumn")
    column.box((-0.64, 1.35, eye_z + 0.42), (-0.56, 1.72, eye_z + 0.52), "tyre")
    return Node("Cab", [cab, dials, column], children=[
        Node("SteeringWheel", wheel, position=(-0.6, 1.76, eye_z + 0.5))])


def build(index):
    b = BUSES[index - 1]
    body, glass = build_shell(b)
    head, tail, trim = build_lights(b)
    doors = [build_door(name, z, w, b) for name, z, w in b["doors"]]
    wheels = [build_wheel(name, sx, z) for name, sx, z in wheel_names(b["axles"])]
    root = Node("Bus", children=[Node("Body", body), Node("Glass", glass), build_interior(b), build_cab(b),
                                 head, tail, trim, build_sign(b), build_mirrors(b)] + doors + wheels)
    return bake_ao_into_colours(Model(b["name"], [root], materials=MATERIALS, ao_radius=1.5))
