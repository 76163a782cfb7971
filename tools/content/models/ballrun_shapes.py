"""Round shapes the ball-run kit needs beyond the kit's boxes and cylinders:
spheres, lathes about any axis, flat rings and arcs. The ball-run world keeps
its own colours (candy tiles, hazards, glow), given as sRGB hex here."""
import math

import numpy as np

# Candy tiles, hazards and trims of the sky world (sRGB).
CANDY = {
    "pink": "#F28AB2", "cyan": "#7FD3E8", "lemon": "#FFD36E", "violet": "#B39DDB",
    "magenta": "#E040FB", "aqua": "#26C6DA", "white": "#F4F1EA", "night": "#1B3A6B",
    "gold": "#F2B91E", "wood": "#C98B4E", "steel": "#A9AFB7", "ink": "#2A2F45",
}


def c(name_or_hex, k=1.0):
    """An sRGB tuple for a candy name or a hex colour, scaled by k (k < 1 darkens)."""
    h = CANDY.get(name_or_hex, name_or_hex)
    return tuple(min(1.0, int(h[i:i + 2], 16) / 255.0 * k) for i in (1, 3, 5))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def lathe(mesh, profile, segments, colour, frame=None, smooth=True, phase=0.0, offset=(0, 0, 0)):
    """Turns a profile [(radius, height), ...] about the local Y axis; `frame`
    maps (x, y, z) into the mesh's axes (e.g. lay the axis along X). `colour`
    is one colour or a function (band, segment) -> colour."""
    frame = frame or (lambda p: p)
    col = colour if callable(colour) else (lambda b, s: colour)
    ang = [phase + 2 * math.pi * i / segments for i in range(segments + 1)]
    for b in range(len(profile) - 1):
        (r0, y0), (r1, y1) = profile[b], profile[b + 1]
        # Profile normal in the (radius, height) plane, pointing away from the axis.
        dr, dy = r1 - r0, y1 - y0
        nr, ny = dy, -dr
        ln = math.hypot(nr, ny) or 1.0
        nr, ny = nr / ln, ny / ln
        for s in range(segments):
            a0, a1 = ang[s], ang[s + 1]
            pts = [(r0 * math.cos(a0), y0, r0 * math.sin(a0)), (r0 * math.cos(a1), y0, r0 * math.sin(a1)),
                   (r1 * math.cos(a1), y1, r1 * math.sin(a1)), (r1 * math.cos(a0), y1, r1 * math.sin(a0))]
            nrm = [(nr * math.cos(a0), ny, nr * math.sin(a0)), (nr * math.cos(a1), ny, nr * math.sin(a1)),
                   (nr * math.cos(a1), ny, nr * math.sin(a1)), (nr * math.cos(a0), ny, nr * math.sin(a0))]
            # A pole of the profile (radius 0) makes the quad a triangle.
            keep = [i for i in range(4) if not (r0 < 1e-9 and i == 1) and not (r1 < 1e-9 and i == 2)]
            pts = [pts[i] for i in keep]
            nrm = [nrm[i] for i in keep]
            am = (a0 + a1) / 2
            out = frame((nr * math.cos(am), ny, nr * math.sin(am)))
            ox, oy, oz = offset
            placed = [tuple(np.add(frame(p), (ox, oy, oz))) for p in pts]
            mesh.face(placed, col(b, s), out, [frame(n) for n in nrm] if smooth else None)


def sphere(mesh, centre, radius, rings, segments, colour, frame=None):
    """A UV sphere about `centre`, smooth; colour as for `lathe`."""
    prof = [(radius * math.sin(math.pi * i / rings), -radius * math.cos(math.pi * i / rings)) for i in range(rings + 1)]
    lathe(mesh, prof, segments, colour, frame=frame, smooth=True, offset=centre)


def ring(mesh, y, r0, r1, segments, colour, out=(0, 1, 0), a0=0.0, a1=2 * math.pi, centre=(0, 0)):
    """A flat ring (or arc of one) at height y between radii r0 and r1."""
    cx, cz = centre
    for s in range(segments):
        t0 = a0 + (a1 - a0) * s / segments
        t1 = a0 + (a1 - a0) * (s + 1) / segments
        pts = [(cx + r0 * math.cos(t0), y, cz + r0 * math.sin(t0)), (cx + r1 * math.cos(t0), y, cz + r1 * math.sin(t0)),
               (cx + r1 * math.cos(t1), y, cz + r1 * math.sin(t1)), (cx + r0 * math.cos(t1), y, cz + r0 * math.sin(t1))]
        if r0 < 1e-9:
            pts = pts[1:]
        mesh.face(pts, colour(s) if callable(colour) else colour, out)


def arc_wall(mesh, y0, y1, radius, segments, colour, a0, a1, centre=(0, 0), outward=True):
    """An upright curved wall on a circle (the rim of a bend)."""
    cx, cz = centre
    for s in range(segments):
        t0 = a0 + (a1 - a0) * s / segments
        t1 = a0 + (a1 - a0) * (s + 1) / segments
        tm = (t0 + t1) / 2
        pts = [(cx + radius * math.cos(t0), y0, cz + radius * math.sin(t0)),
               (cx + radius * math.cos(t1), y0, cz + radius * math.sin(t1)),
               (cx + radius * math.cos(t1), y1, cz + radius * math.sin(t1)),
               (cx + radius * math.cos(t0), y1, cz + radius * math.sin(t0))]
        sgn = 1 if outward else -1
        mesh.face(pts, colour, (sgn * math.cos(tm), 0, sgn * math.sin(tm)))


def along_x(p):
    """Lays a Y-axis shape along +X (coins, rollers)."""
    x, y, z = p
    return (y, -x, z)
