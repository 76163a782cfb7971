"""Shapes for people and cars on top of the kit: lofts between elliptical
rings (limbs, torsos, heads), side profiles extruded across a car, and wheels
turning about X. Each adds faces to a kit Mesh; a colour may be a palette name
or a function of the face's centre and normal, which is how one head carries
skin, hair and a fringe."""
import math

import numpy as np


def _colour(colour, pts, out):
    if callable(colour):
        n = np.asarray(out, dtype=np.float64)
        return colour(np.mean(np.asarray(pts, dtype=np.float64), axis=0), n / max(np.linalg.norm(n), 1e-12))
    return colour


def face(mesh, pts, colour, out, normals=None):
    mesh.face(pts, _colour(colour, pts, out), out, normals)


def ring(centre, y, rx, rz, segments, phase=0.5):
    """Points of an elliptical ring about the vertical through `centre`."""
    cx, _, cz = centre
    return [(cx + rx * math.sin(2 * math.pi * (i + phase) / segments), y,
             cz + rz * math.cos(2 * math.pi * (i + phase) / segments)) for i in range(segments)]


def loft(mesh, centre, levels, segments, colour, caps=(True, True), smooth=True):
    """Rings stacked upwards: `levels` is [(y, rx, rz), ...] bottom first, each
    ring about the vertical through `centre` (x, _, z). Side faces between
    neighbouring rings; caps close the bottom and the top."""
    rings = [ring(centre, y, rx, rz, segments) for y, rx, rz in levels]
    cx, _, cz = centre
    for k in range(len(rings) - 1):
        a, b = rings[k], rings[k + 1]
        for i in range(segments):
            j = (i + 1) % segments
            pts = [a[i], a[j], b[j], b[i]]
            mid = np.mean(np.asarray(pts), axis=0)
            out = (mid[0] - cx, 0, mid[2] - cz)
            nrm = None
            if smooth:
                nrm = [(p[0] - cx, 0, p[2] - cz) for p in pts]
            # A ring of radius 0 at an end makes triangles.
            if levels[k][1] == 0 and levels[k][2] == 0:
                pts, nrm = [a[i], b[j], b[i]], (nrm and [nrm[0], nrm[2], nrm[3]])
            elif levels[k + 1][1] == 0 and levels[k + 1][2] == 0:
                pts, nrm = [a[i], a[j], b[i]], (nrm and nrm[:3])
            face(mesh, pts, colour, out, nrm)
    if caps[0] and (levels[0][1] > 0 or levels[0][2] > 0):
        face(mesh, rings[0], colour, (0, -1, 0))
    if caps[1] and (levels[-1][1] > 0 or levels[-1][2] > 0):
        face(mesh, rings[-1], colour, (0, 1, 0))


def ellipsoid(mesh, centre, rx, ry, rz, segments, rings, colour):
    """A low-poly egg: `rings` bands from the bottom pole to the top pole."""
    cx, cy, cz = centre
    levels = []
    for k in range(rings + 1):
        a = math.pi * k / rings - math.pi / 2
        levels.append((cy + ry * math.sin(a), rx * math.cos(a), rz * math.cos(a)))
    levels[0] = (levels[0][0], 0, 0)
    levels[-1] = (levels[-1][0], 0, 0)
    pts_rings = [ring(centre, y, a, b, segments) for y, a, b in levels]
    for k in range(rings):
        lo, hi = pts_rings[k], pts_rings[k + 1]
        for i in range(segments):
            j = (i + 1) % segments
            if k == 0:
                pts = [lo[i], hi[j], hi[i]]
            elif k == rings - 1:
                pts = [lo[i], lo[j], hi[i]]
            else:
                pts = [lo[i], lo[j], hi[j], hi[i]]
            nrm = [((p[0] - cx) / max(rx, 1e-6) ** 2, (p[1] - cy) / ry ** 2, (p[2] - cz) / max(rz, 1e-6) ** 2)
                   for p in pts]
            out = np.mean(np.asarray(nrm), axis=0)
            face(mesh, pts, colour, out, nrm)


def extrude_x(mesh, profile, x0, x1, colour, side_colour=None, skip_sides=()):
    """A convex side profile [(z, y), ...] extruded from x0 to x1: the two
    profile faces, and one face per profile edge (`side_colour`, or a dict
    from edge index to colour, for those; edge i runs from point i to i + 1)."""
    side_colour = side_colour or colour
    left = [(x0, y, z) for z, y in profile]
    right = [(x1, y, z) for z, y in profile]
    face(mesh, left, colour, (-1, 0, 0))
    face(mesh, right, colour, (1, 0, 0))
    cz = sum(z for z, _ in profile) / len(profile)
    cy = sum(y for _, y in profile) / len(profile)
    for i in range(len(profile)):
        if i in skip_sides:
            continue
        j = (i + 1) % len(profile)
        (za, ya), (zb, yb) = profile[i], profile[j]
        # The edge's outward normal in the profile plane.
        n = np.array([0.0, -(zb - za), yb - ya])
        if np.dot(n, [0, (ya + yb) / 2 - cy, (za + zb) / 2 - cz]) < 0:
            n = -n
        c = side_colour.get(i, colour) if isinstance(side_colour, dict) else side_colour
        face(mesh, [(x0, ya, za), (x1, ya, za), (x1, yb, zb), (x0, yb, zb)], c, n)


def x_disc(mesh, x, cy, cz, radius, segments, colour, outward, phase=0.5):
    """A flat polygon in the plane x = const, facing `outward` (+1 or -1 in X)."""
    pts = [(x, cy + radius * math.sin(2 * math.pi * (i + phase) / segments),
            cz + radius * math.cos(2 * math.pi * (i + phase) / segments)) for i in range(segments)]
    face(mesh, pts, colour, (outward, 0, 0))


def x_cylinder(mesh, centre, radius, x0, x1, segments, colour, caps=(True, True), cap_colour=None, smooth=True,
               phase=0.5):
    """A cylinder along X from x0 to x1 about the axis through (_, y, z); with
    phase 0 and a multiple of 4 segments a corner sits straight below the axis
    (a tyre touching the ground)."""
    _, cy, cz = centre
    ang = [2 * math.pi * (i + phase) / segments for i in range(segments)]
    pts = [(math.sin(a), math.cos(a)) for a in ang]
    for i in range(segments):
        (s0, c0), (s1, c1) = pts[i], pts[(i + 1) % segments]
        quad = [(x0, cy + radius * s0, cz + radius * c0), (x1, cy + radius * s0, cz + radius * c0),
                (x1, cy + radius * s1, cz + radius * c1), (x0, cy + radius * s1, cz + radius * c1)]
        out = (0, (s0 + s1) / 2, (c0 + c1) / 2)
        nrm = [(0, s0, c0), (0, s0, c0), (0, s1, c1), (0, s1, c1)] if smooth else None
        face(mesh, quad, colour, out, nrm)
    cap_colour = cap_colour or colour
    if caps[0]:
        x_disc(mesh, x0, cy, cz, radius, segments, cap_colour, -1, phase)
    if caps[1]:
        x_disc(mesh, x1, cy, cz, radius, segments, cap_colour, 1, phase)


def half_disc_x(mesh, x, cy, cz, radius, segments, colour, outward):
    """The upper half of a disc in the plane x = const (a wheel arch)."""
    pts = [(x, cy + radius * math.sin(math.pi * i / segments), cz + radius * math.cos(math.pi * i / segments))
           for i in range(segments + 1)]
    face(mesh, pts, colour, (outward, 0, 0))


def rounded_section(hw, y0, y1, r_bottom, r_top, corner=3):
    """A rounded rectangle's outline in (x, y): half width hw, from y0 up to y1,
    `corner` + 1 points per rounded corner, going round from the bottom right."""
    pts = []
    corners = [((hw - r_bottom, y0 + r_bottom), r_bottom, -90), ((hw - r_top, y1 - r_top), r_top, 0),
               ((-hw + r_top, y1 - r_top), r_top, 90), ((-hw + r_bottom, y0 + r_bottom), r_bottom, 180)]
    for (cx, cy), r, start in corners:
        for k in range(corner + 1):
            a = math.radians(start + 90.0 * k / corner)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def loft_z(mesh, sections, colour, caps=(True, True)):
    """Outlines [(z, [(x, y), ...]), ...] from back to front, all with the same
    number of points, joined by faces; the ends closed. A face's outward
    direction is taken from its outline's centre."""
    for k in range(len(sections) - 1):
        (za, a), (zb, b) = sections[k], sections[k + 1]
        ca = np.mean(np.asarray(a), axis=0)
        cb = np.mean(np.asarray(b), axis=0)
        n = len(a)
        for i in range(n):
            j = (i + 1) % n
            pts = [(a[i][0], a[i][1], za), (a[j][0], a[j][1], za), (b[j][0], b[j][1], zb), (b[i][0], b[i][1], zb)]
            if np.linalg.norm(np.subtract(a[i], a[j])) < 1e-6 and np.linalg.norm(np.subtract(b[i], b[j])) < 1e-6:
                continue
            mid = np.mean(np.asarray(pts), axis=0)
            c = (ca + cb) / 2
            out = (mid[0] - c[0], mid[1] - c[1], 0)
            if np.linalg.norm(np.subtract(pts[0], pts[1])) < 1e-6:
                pieces = [[pts[0], pts[2], pts[3]]]
            elif np.linalg.norm(np.subtract(pts[2], pts[3])) < 1e-6:
                pieces = [[pts[0], pts[1], pts[2]]]
            else:
                # A twisted quad (two outlines of different shapes) becomes two flat triangles.
                plane = np.cross(np.subtract(pts[1], pts[0]), np.subtract(pts[2], pts[0]))
                off = abs(np.dot(plane / max(np.linalg.norm(plane), 1e-12), np.subtract(pts[3], pts[0])))
                pieces = [pts] if off < 1e-4 else [[pts[0], pts[1], pts[2]], [pts[0], pts[2], pts[3]]]
            # The whole quad's normal (Newell's), outward in the outline's plane and
            # tilted by the slope along z; its triangles face the same way.
            quad = np.zeros(3)
            for k in range(4):
                p, q = np.asarray(pts[k]), np.asarray(pts[(k + 1) % 4])
                quad += np.array([(p[1] - q[1]) * (p[2] + q[2]), (p[2] - q[2]) * (p[0] + q[0]),
                                  (p[0] - q[0]) * (p[1] + q[1])])
            if np.dot(quad, out) < 0:
                quad = -quad
            for piece in pieces:
                nrm = np.cross(np.subtract(piece[1], piece[0]), np.subtract(piece[2], piece[0]))
                if np.dot(nrm, quad) < 0:
                    nrm = -nrm
                face(mesh, piece, colour, nrm)
    if caps[0]:
        z, a = sections[0]
        face(mesh, [(x, y, z) for x, y in a], colour, (0, 0, -1))
    if caps[1]:
        z, b = sections[-1]
        face(mesh, [(x, y, z) for x, y in b], colour, (0, 0, 1))


def strip_x(mesh, x, p0, p1, width, colour, outward):
    """A flat band in the plane x = const from p0 to p1 (each (z, y)), `width` wide."""
    (z0, y0), (z1, y1) = p0, p1
    d = np.array([z1 - z0, y1 - y0])
    d = d / np.linalg.norm(d)
    nz, ny = -d[1] * width / 2, d[0] * width / 2
    face(mesh, [(x, y0 - ny, z0 - nz), (x, y1 - ny, z1 - nz), (x, y1 + ny, z1 + nz), (x, y0 + ny, z0 + nz)], colour,
         (outward, 0, 0))
