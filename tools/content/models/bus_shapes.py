"""Shapes the buses need beyond the kit's boxes and cylinders: wheels turning
about X, a steering-wheel ring and dot-matrix lettering for destination signs."""
import math

# 3 x 5 dot-matrix glyphs, top row first ("#" lit).
GLYPHS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"], "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["##.", "..#", ".#.", "#..", "###"], "5": ["###", "#..", "##.", "..#", "##."],
    "7": ["###", "..#", ".#.", ".#.", ".#."], "9": ["###", "#.#", "###", "..#", "##."],
    "A": [".#.", "#.#", "###", "#.#", "#.#"], "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": [".##", "#..", "#..", "#..", ".##"], "E": ["###", "#..", "##.", "#..", "###"],
    "G": [".##", "#..", "#.#", "#.#", ".##"], "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"], "N": ["##.", "#.#", "#.#", "#.#", "#.#"],
    "O": [".#.", "#.#", "#.#", "#.#", ".#."], "P": ["##.", "#.#", "##.", "#..", "#.."],
    "R": ["##.", "#.#", "##.", "#.#", "#.#"], "S": [".##", "#..", ".#.", "..#", "##."],
    "T": ["###", ".#.", ".#.", ".#.", ".#."], "U": ["#.#", "#.#", "#.#", "#.#", "###"],
    "X": ["#.#", "#.#", ".#.", "#.#", "#.#"], " ": ["...", "...", "...", "...", "..."],
}


def sign_text(mesh, text, centre, height, facing):
    """Lit dots for `text`, centred on `centre` (x, y, z) in the plane facing
    +Z (`facing` 1) or -Z (-1); runs of lit dots in a row merge into one bar."""
    dot = height / 5.0
    width = (len(text) * 4 - 1) * dot
    cx, cy, cz = centre
    for ci, ch in enumerate(text):
        rows = GLYPHS[ch]
        for r, row in enumerate(rows):
            c = 0
            while c < 3:
                if row[c] != "#":
                    c += 1
                    continue
                e = c
                while e < 3 and row[e] == "#":
                    e += 1
                # Reading left to right for someone facing the sign: seen from
                # ahead (looking -Z) their right is -X.
                u0 = -width / 2 + (ci * 4 + c) * dot
                u1 = -width / 2 + (ci * 4 + e) * dot - dot * 0.15
                x0, x1 = (cx - u1, cx - u0) if facing > 0 else (cx + u0, cx + u1)
                y1 = cy + height / 2 - r * dot
                y0 = y1 - dot * 0.85
                mesh.face([(x0, y0, cz), (x1, y0, cz), (x1, y1, cz), (x0, y1, cz)], "white", (0, 0, facing))
                c = e
    return width


def wheel_x(mesh, radius, half_width, segments, color, caps=True, x0=None):
    """A cylinder along X centred on the origin (a tyre, a rim), flat-sided,
    with smooth normals round its tread."""
    lo = -half_width if x0 is None else x0
    hi = half_width if x0 is None else x0 + 2 * half_width
    ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments))
            for i in range(segments)]
    for i in range(segments):
        (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % segments]
        pts = [(lo, c0 * radius, s0 * radius), (hi, c0 * radius, s0 * radius),
               (hi, c1 * radius, s1 * radius), (lo, c1 * radius, s1 * radius)]
        n0, n1 = (0, c0, s0), (0, c1, s1)
        mesh.face(pts, color, (0, (c0 + c1) / 2, (s0 + s1) / 2), [n0, n0, n1, n1])
    if caps:
        mesh.face([(hi, c * radius, s * radius) for c, s in ring], color, (1, 0, 0))
        mesh.face([(lo, c * radius, s * radius) for c, s in ring], color, (-1, 0, 0))


def ring(mesh, centre, radius, tube, segments, color, tilt_deg):
    """A steering-wheel rim: a square-section ring about an axis tilted
    `tilt_deg` from vertical towards -Z (the driver), round `centre`."""
    t = math.radians(tilt_deg)
    axis = (0.0, math.cos(t), -math.sin(t))
    u = (1.0, 0.0, 0.0)
    v = (0.0, math.sin(t), math.cos(t))  # in the ring's plane, pointing forward-up

    def at(a, dr, dh):
        r = radius + dr
        ca, sa = math.cos(a), math.sin(a)
        return tuple(centre[k] + (u[k] * ca + v[k] * sa) * r + axis[k] * dh for k in range(3))

    for i in range(segments):
        a0 = 2 * math.pi * i / segments
        a1 = 2 * math.pi * (i + 1) / segments
        am = (a0 + a1) / 2
        radial = tuple(u[k] * math.cos(am) + v[k] * math.sin(am) for k in range(3))
        for (d0, h0), (d1, h1), out in (((-tube, tube), (tube, tube), axis),
                                        ((tube, -tube), (-tube, -tube), tuple(-x for x in axis)),
                                        ((tube, tube), (tube, -tube), radial),
                                        ((-tube, -tube), (-tube, tube), tuple(-x for x in radial))):
            mesh.face([at(a0, d0, h0), at(a1, d0, h0), at(a1, d1, h1), at(a0, d1, h1)], color, out)


def bake_ao_into_colours(model, rays=32):
    """The kit's occlusion (same rays, radius, ground and strength), with each
    corner testing only the triangles that can reach it within the model's
    ao_radius, multiplied into the corner colours; the model is then written
    with write_glb(..., bake=False). A bus has ~9k corners and ~4k triangles,
    which the all-against-all bake takes half a minute over."""
    import numpy as np
    from kit import _hemisphere, _norm, srgb, to_linear

    def from_linear(c):
        return c * 12.92 if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055

    entries = model.walk()
    world = []
    for n, _, m in entries:
        for mesh in n.meshes:
            if mesh.tris:
                p = np.array(mesh.positions) @ m[:3, :3].T + m[:3, 3]
                world.append(p[np.array(mesh.tris)])
    tris = np.concatenate(world)
    v0, e1, e2 = tris[:, 0], tris[:, 1] - tris[:, 0], tris[:, 2] - tris[:, 0]
    centre = tris.mean(axis=1)
    reach = np.linalg.norm(tris - centre[:, None, :], axis=2).max(axis=1)
    dirs = _hemisphere(rays)
    R = model.ao_radius
    seen = {}  # corners shared by neighbouring faces get the same answer
    for n, _, m in entries:
        for mesh in n.meshes:
            if not mesh.positions:
                continue
            p = np.array(mesh.positions) @ m[:3, :3].T + m[:3, 3]
            nr = np.array(mesh.normals) @ m[:3, :3].T
            colours = []
            if mesh.ao_strength == 0:
                mesh.colors = [_shade(c, 1.0, srgb, to_linear, from_linear) for c in mesh.colors]
                continue
            for i in range(len(p)):
                nn = _norm(nr[i])
                key = (mesh.ao_strength,) + tuple(np.round(p[i], 5)) + tuple(np.round(nn, 5))
                if key in seen:
                    colours.append(_shade(mesh.colors[i], seen[key], srgb, to_linear, from_linear))
                    continue
                t = _norm(np.cross(nn, (0, 1, 0) if abs(nn[1]) < 0.9 else (1, 0, 0)))
                b = np.cross(nn, t)
                d = dirs[:, 0:1] * t + dirs[:, 1:2] * b + dirs[:, 2:3] * nn
                o = p[i] + nn * 0.01
                near = np.linalg.norm(centre - o, axis=1) < R + reach
                hit = np.full(len(d), np.inf)
                if near.any():
                    a0, a1, a2 = v0[near], e1[near], e2[near]
                    pv = np.cross(d[:, None, :], a2[None, :, :])
                    det = np.einsum("rtk,tk->rt", pv, a1)
                    ok = np.abs(det) > 1e-9
                    inv = np.where(ok, 1.0 / np.where(ok, det, 1.0), 0.0)
                    tv = o - a0
                    u = np.einsum("rtk,tk->rt", pv, tv) * inv
                    q = np.cross(tv, a1)
                    v = np.einsum("rk,tk->rt", d, q) * inv
                    dist = np.einsum("tk,tk->t", a2, q)[None, :] * inv
                    valid = ok & (u >= 0) & (v >= 0) & (u + v <= 1) & (dist > 1e-4) & (dist < R)
                    hit = np.where(valid, dist, np.inf).min(axis=1)
                if model.ground:
                    down = d[:, 1] < -1e-6
                    g = np.where(down, (o[1] + 1e-9) / np.where(down, -d[:, 1], 1.0), np.inf)
                    hit = np.minimum(hit, np.where(g < R, g, np.inf))
                w = np.where(np.isfinite(hit), 1.0 - np.minimum(hit, R) / R * 0.5, 0.0)
                seen[key] = ao = max(0.0, 1.0 - mesh.ao_strength * w.mean())
                colours.append(_shade(mesh.colors[i], ao, srgb, to_linear, from_linear))
            mesh.colors = colours
    model.baked_ao = True
    return model


def _shade(c, ao, srgb, to_linear, from_linear):
    c = srgb(c) if isinstance(c, str) else c
    return tuple(from_linear(min(1.0, to_linear(x) * ao)) for x in c)
