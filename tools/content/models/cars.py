"""Traffic cars and the police car.

A car faces +Z, the way it drives (as the buses do), so its left is -X. Each
model's root holds `Body` (the hull, cabin, lamps and trim in one part) and
four wheels, `WheelFL`, `WheelFR`, `WheelRL`, `WheelRR`, whose node sits at the
hub: turning one about its local X rolls it in place, and a positive turn rolls
the car forwards. `HeadLights` and `BackLights` are empty nodes where lamp
flares sit. The police car's `LightBar` carries `LightRed` and `LightBlue`,
each its own part with its own material (`PoliceLightRed`, `PoliceLightBlue`),
so the blinking can switch their glow apart.
"""
import math

import kit
import lod
from figure_shapes import half_disc_x, loft_z, rounded_section, strip_x, x_cylinder, x_disc

WHEEL_R = 0.32
WHEEL_W = 0.2
WIDTH = 1.8
HW = WIDTH / 2

# length, wheelbase, paint, the lower body's top line and the cabin, per model.
# body: (z from the middle, top of the hull there); cabin: windscreen base,
# roof front, roof back, back window base (z, y).
CARS = {
    "hatchback": dict(name="CarHatchback", length=4.3, wheelbase=2.6, paint="red",
                      hood=[(-2.15, 0.88), (-2.07, 0.95), (1.3, 0.86), (1.8, 0.8), (2.07, 0.72), (2.15, 0.62)],
                      cabin=[(1.3, 0.86), (0.55, 1.5), (-1.3, 1.46), (-2.05, 0.95)], b_pillar=(-0.05, 0.05),
                      c_pillar=-0.95),
    "sedan": dict(name="CarSedan", length=4.3, wheelbase=2.6, paint="blue",
                  hood=[(-2.15, 0.8), (-2.07, 0.87), (-1.55, 0.9), (1.1, 0.86), (1.7, 0.79), (2.07, 0.72), (2.15, 0.62)],
                  cabin=[(1.1, 0.86), (0.4, 1.5), (-0.65, 1.49), (-1.35, 0.9)], b_pillar=(-0.12, -0.02),
                  c_pillar=-0.8),
    "taxi": dict(name="CarTaxi", length=4.3, wheelbase=2.6, paint="yellow",
                 hood=[(-2.15, 0.8), (-2.07, 0.87), (-1.55, 0.9), (1.1, 0.86), (1.7, 0.79), (2.07, 0.72), (2.15, 0.62)],
                 cabin=[(1.1, 0.86), (0.4, 1.5), (-0.65, 1.49), (-1.35, 0.9)], b_pillar=(-0.12, -0.02),
                 c_pillar=-0.8, taxi=True),
    "police": dict(name="PoliceCar", length=4.8, wheelbase=2.85, paint="navy",
                   hood=[(-2.4, 0.8), (-2.32, 0.87), (-1.75, 0.9), (1.2, 0.86), (1.85, 0.79), (2.32, 0.72), (2.4, 0.62)],
                   cabin=[(1.2, 0.86), (0.45, 1.5), (-0.75, 1.49), (-1.5, 0.9)], b_pillar=(-0.16, -0.06),
                   c_pillar=-0.9, police=True),
}


def _interp(line, z):
    for (za, ya), (zb, yb) in zip(line, line[1:]):
        if za <= z <= zb:
            return ya + (yb - ya) * (z - za) / (zb - za)
    return line[0][1] if z < line[0][0] else line[-1][1]


def _doors(c):
    """The door seams (z), front first: the front door's front edge, the B
    pillar, the rear door's back edge."""
    b0, b1 = c["b_pillar"]
    front = c["cabin"][0][0] - 0.05
    back = c["cabin"][-1][0] + (0.25 if c["c_pillar"] > c["cabin"][-1][0] + 0.3 else 0.5)
    return front, (b0 + b1) / 2, min(back, c["c_pillar"] + 0.1)


def hull(m, c, far=False):
    h = c["length"] / 2
    paint = c["paint"]
    front, mid, back = _doors(c)
    belt = _interp(c["hood"], 0.0)

    def colour(centre, n):
        # Police doors are white between the seams, below the belt.
        if c.get("police") and abs(n[0]) > 0.6 and back < centre[2] < front and centre[1] < belt - 0.02:
            return "white"
        return paint

    zs = sorted(set([z for z, _ in c["hood"]] + [back, mid, front, -h + 0.5, h - 0.5]))
    sections = []
    for z in zs:
        top = _interp(c["hood"], z)
        end = abs(z) >= h - 1e-6
        near = abs(z) >= h - 0.09
        hw = HW - (0.1 if end else 0.02 if near else 0)
        y0 = 0.3 if end else 0.22
        sections.append((z, rounded_section(hw, y0, top, 0.06, 0.12 if not end else 0.1, 1 if far else 3)))
    loft_z(m, sections, colour)
    if far:
        return  # the arches, seams, handles and chequers are a pixel or less
    # Wheel arches in the tyre colour behind each wheel.
    wz = c["wheelbase"] / 2
    for z in (wz, -wz):
        for side in (-1, 1):
            half_disc_x(m, side * (HW + 0.003), WHEEL_R, z, WHEEL_R + 0.07, 8, "tyre", side)
    # Door seams and handles.
    for z in (front, mid, back):
        for side in (-1, 1):
            strip_x(m, side * (HW + 0.002), (z, 0.3), (z, belt - 0.04), 0.018, "asphalt", side)
    for z in (front - 0.3, mid - 0.3):
        for side in (-1, 1):
            x = side * HW
            m.box((min(x, x + side * 0.025), belt - 0.14, z - 0.08), (max(x, x + side * 0.025), belt - 0.11, z + 0.08),
                  "metal")
    if c.get("taxi"):
        # A chequered band along each side.
        n = 14
        z0, z1 = back - 0.1, front + 0.1
        step = (z1 - z0) / n
        for side in (-1, 1):
            for i in range(n):
                for row in (0, 1):
                    if (i + row) % 2:
                        continue
                    y = belt - 0.2 + row * 0.05
                    za = z0 + i * step
                    m.face([(side * (HW + 0.004), y, za), (side * (HW + 0.004), y + 0.05, za),
                            (side * (HW + 0.004), y + 0.05, za + step), (side * (HW + 0.004), y, za + step)],
                           "tyre", (side, 0, 0))


def cabin(m, c):
    paint = "white" if c.get("police") else c["paint"]
    (zf, yf), (zrf, yt_f), (zrr, yt_r), (zr, yr) = c["cabin"]
    b0, b1 = c["b_pillar"]
    cp = c["c_pillar"]

    def section(yb, yt):
        wb, wt = HW - 0.07, HW - 0.2
        # The ends (yt None) are a low lip on the belt, the same shape squashed,
        # so every face between stations stays flat.
        if yt is None:
            yt = yb + 0.075
        return [(wb, yb), (wt + 0.06, yt - 0.07), (wt, yt), (-wt, yt), (-wt - 0.06, yt - 0.07), (-wb, yb)]

    def roof_y(z):
        return yt_r + (yt_f - yt_r) * (z - zrr) / (zrf - zrr)

    stations = [(zr, yr, None)]
    for z in sorted(set([zrr, cp, b0, b1, zrf])):
        stations.append((z, _interp([(zr, yr), (zf, yf)], z), roof_y(z)))
    stations.append((zf, yf, None))
    stations.sort()

    def colour(centre, n):
        z = centre[2]
        if (n[1] > 0.85 and zrr - 0.01 <= z <= zrf + 0.01) or abs(n[2]) > 0.95:
            return paint  # the roof, and the lips where the glass meets the hull
        # Ahead of and behind the roof only the windscreen and the back window are glass.
        if (z > zrf or z < zrr) and abs(n[0]) > 0.2:
            return paint
        if abs(n[0]) > 0.55:
            if b0 <= z <= b1 or z > zrf or z < cp:
                return paint
            return "glass"
        if abs(n[0]) > 0.3:
            return paint
        return "glass"

    loft_z(m, [(z, section(yb, yt)) for z, yb, yt in stations], colour)


def lamps(m, c, far=False, very=False):
    h = c["length"] / 2
    if very:  # the bumpers alone: lamps, grille and plates are under a pixel
        m.box((-0.86, 0.22, h - 0.16), (0.86, 0.36, h + 0.05), "asphalt", skip=("-y",))
        m.box((-0.86, 0.22, -h - 0.05), (0.86, 0.36, -h + 0.16), "asphalt", skip=("-y",))
        return
    for x0, x1 in ((-0.78, -0.52), (0.52, 0.78)):
        m.box((x0, 0.5, h - 0.06), (x1, 0.6, h + 0.012), "white")          # head lamps
        m.box((x0 - 0.02, 0.52, -h - 0.012), (x1 + 0.02, 0.66, -h + 0.06), "red")  # tail lamps
    m.box((-0.42, 0.34, h - 0.06), (0.42, 0.48, h + 0.008), "asphalt")          # grille
    m.box((-0.86, 0.22, h - 0.16), (0.86, 0.36, h + 0.05), "asphalt", skip=("-y",))  # bumpers
    m.box((-0.86, 0.22, -h - 0.05), (0.86, 0.36, -h + 0.16), "asphalt", skip=("-y",))
    m.box((-0.24, 0.25, h + 0.05), (0.24, 0.34, h + 0.065), "white", skip=("-z",))  # number plates
    m.box((-0.24, 0.42, -h - 0.012), (0.24, 0.52, -h + 0.02), "yellow", skip=("+z",))
    if far:
        return
    zf = c["cabin"][0][0]
    paint = c["paint"]
    for side in (-1, 1):  # mirrors
        x0, x1 = sorted((side * (HW - 0.05), side * (HW + 0.1)))
        m.box((x0, 0.9, zf - 0.22), (x1, 1.0, zf - 0.1), paint)
    if c.get("taxi"):
        # The roof sign.
        ry = c["cabin"][1][1]
        m.box((-0.3, ry - 0.01, -0.25), (0.3, ry + 0.05, -0.05), "tyre", skip=("-y",))
        m.box((-0.28, ry + 0.05, -0.23), (0.28, ry + 0.2, -0.07), "white", skip=("-y",))
        m.box((-0.2, ry + 0.09, -0.075), (0.2, ry + 0.16, -0.066), "tyre", skip=("-z",))
        m.box((-0.2, ry + 0.09, -0.234), (0.2, ry + 0.16, -0.225), "tyre", skip=("+z",))


def wheel(name, position, outward, far=False, very=False):
    m = kit.Mesh(name)
    x_out, x_in = outward * WHEEL_W / 2, -outward * WHEEL_W / 2
    if very:  # six sides
        x_cylinder(m, (0, 0, 0), WHEEL_R, min(x_out, x_in), max(x_out, x_in), 6, "tyre", caps=(False, False),
                   phase=0)
        return kit.Node(name, m, position)
    if far:  # eight sides and the rim
        x_cylinder(m, (0, 0, 0), WHEEL_R, min(x_out, x_in), max(x_out, x_in), 8, "tyre", caps=(False, False),
                   phase=0)
        x_disc(m, x_out + outward * 0.004, 0, 0, 0.2, 6, "metal", outward)
        return kit.Node(name, m, position)
    x_cylinder(m, (0, 0, 0), WHEEL_R, min(x_out, x_in), max(x_out, x_in), 16, "tyre", phase=0)
    # The rim, a hub cap and five dark bolts: the turning shows.
    x_disc(m, x_out + outward * 0.004, 0, 0, 0.2, 10, "metal", outward)
    x_disc(m, x_out + outward * 0.008, 0, 0, 0.06, 6, "asphalt", outward)
    for k in range(5):
        a = 2 * math.pi * k / 5
        y, z = 0.13 * math.sin(a), 0.13 * math.cos(a)
        x_disc(m, x_out + outward * 0.007, y, z, 0.03, 4, "asphalt", outward)
    return kit.Node(name, m, position)


def light_bar(c):
    roof_front, roof_back = c["cabin"][1], c["cabin"][2]
    ry = min(roof_front[1], roof_back[1])
    z = (c["b_pillar"][0] + c["b_pillar"][1]) / 2
    base = kit.Mesh("LightBar")
    base.box((-0.6, 0.0, -0.13), (0.6, 0.05, 0.13), "asphalt", skip=("-y",))
    for x in (-0.4, 0.4):
        base.box((x - 0.04, -0.03, -0.1), (x + 0.04, 0.0, 0.1), "asphalt", skip=("-y", "+y"))
    base.box((-0.06, 0.05, -0.11), (0.06, 0.14, 0.11), "white", skip=("-y",))

    def lamp(name, colour, x):
        m = kit.Mesh(name, material=name.replace("Light", "PoliceLight"))
        m.box((-0.24, 0.0, -0.11), (0.24, 0.1, 0.11), colour, skip=("-y",))
        m.box((-0.2, 0.1, -0.08), (0.2, 0.13, 0.08), colour, skip=("-y",))
        return kit.Node(name, m, (x, 0.05, 0))

    # Red on the driver's side (left, -X), blue on the right.
    return kit.Node("LightBar", base, (0, ry + 0.03, z),
                    children=[lamp("LightRed", "red", -0.31), lamp("LightBlue", "blue", 0.31)])


# From 60 m a car is 45 pixels long: its far version keeps the outline and
# the colours, with square-ish corners, plain wheels and no trim; from 200 m
# (13 pixels, a lamp under one) its lamps, grille and plates go and the
# wheels have six sides.
FAR_AT, FAR2_AT = 60, 200


def build_one(key):
    shared = ("HeadLights", "BackLights", "LightBar")
    return lod.with_far(lod.with_far(build_version(key), build_version(key, 1), FAR_AT, shared=shared),
                        build_version(key, 2), FAR2_AT, shared=shared)


def build_version(key, far=0):
    c = CARS[key]
    suffix = ("", "Far", "Far2")[far]
    body = kit.Mesh(c["name"] + "Body" + suffix)
    hull(body, c, far > 0)
    cabin(body, c)
    lamps(body, c, far > 0, far > 1)
    wz = c["wheelbase"] / 2
    hx = HW + 0.015 - WHEEL_W / 2
    children = [kit.Node("Body", body)]
    for name, x, z in (("WheelFL", -hx, wz), ("WheelFR", hx, wz), ("WheelRL", -hx, -wz), ("WheelRR", hx, -wz)):
        w = wheel(name, (x, WHEEL_R, z), -1 if x < 0 else 1, far > 0, far > 1)
        w.meshes[0].name = c["name"] + name + suffix
        children.append(w)
    h = c["length"] / 2
    children.append(kit.Node("HeadLights", None, (0, 0.55, h + 0.02)))
    children.append(kit.Node("BackLights", None, (0, 0.59, -h - 0.02)))
    materials = {}
    if c.get("police"):
        children.append(light_bar(c))
        materials = {"PoliceLightRed": {"color": (1, 1, 1, 1)}, "PoliceLightBlue": {"color": (1, 1, 1, 1)}}
    return kit.Model(c["name"], [kit.Node(c["name"], None, (0, 0, 0), children=children)], materials=materials,
                     ao_radius=0.8)


def builder(key):
    return lambda: build_one(key)
