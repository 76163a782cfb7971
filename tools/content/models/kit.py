"""The model kit: low-poly parts in the palette, ambient occlusion baked into
vertex colours, and a byte-stable .glb writer.

Geometry is built in the engine's frame (metres, X right, Y up, Z forward,
left-handed; a triangle is wound clockwise seen from the front, i.e. the plain
cross product of its edges points out). The writer mirrors X and turns the
winding round, so the files are ordinary right-handed glTF that any viewer
shows the same way, and the engine's reader turns them back.

Everything is deterministic: no randomness beyond seeded generators, fixed
ray directions for the occlusion, stable ordering, floats rounded before they
are packed. Needs Debian's python3-numpy (run with /usr/bin/python3).
"""
import json
import math
import struct

import numpy as np

# The world palette (sRGB), at most 24 colours: docs/art.md.
PALETTE = {
    "asphalt": "#4A4E57", "white": "#F4F1EA", "yellow": "#F2B91E", "pavement": "#CFC8BA",
    "kerb": "#B9B6AE", "grass": "#7DBA5A", "soil": "#8C6B4A", "leaves_dark": "#4E9A47",
    "leaves_light": "#6DB24F", "trunk": "#7A5538", "water": "#3A8CC4", "brick": "#C8644B",
    "cream": "#EAD9B8", "teal": "#5FA8A0", "slate": "#7C8DA6", "ochre": "#D9A441",
    "glass": "#2F4A5E", "roof": "#6B5B53", "metal": "#A9AFB7", "tyre": "#22242A",
    "red": "#D7423A", "blue": "#2F6DB5", "green": "#3E9A5C", "navy": "#283A5C",
}
assert len(PALETTE) <= 24


def srgb(name):
    h = PALETTE[name]
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def luminance(name):
    r, g, b = (to_linear(c) for c in srgb(name))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def _norm(v):
    v = np.asarray(v, dtype=np.float64)
    n = np.linalg.norm(v)
    return v / n if n > 1e-12 else v


class Mesh:
    """Flat-shaded faces, each with its own corners, a palette colour and a
    normal. Smooth faces (gently rounded trunks and poles) share normals."""

    def __init__(self, name, material="Paint", ao_strength=0.65):
        self.name = name
        self.material = material
        self.ao_strength = ao_strength  # how dark full occlusion makes it (foliage less)
        self.positions = []
        self.normals = []
        self.colors = []  # sRGB, before occlusion
        self.tris = []

    def face(self, points, color, out=None, normals=None):
        """A convex polygon; `out` is a direction it faces (to orient it)."""
        pts = [np.asarray(p, dtype=np.float64) for p in points]
        n = _norm(np.cross(pts[1] - pts[0], pts[2] - pts[0]))
        if out is not None and np.dot(n, out) < 0:
            pts.reverse()
            if normals is not None:
                normals = list(reversed(normals))
            n = -n
        base = len(self.positions)
        c = srgb(color) if isinstance(color, str) else color
        for i, p in enumerate(pts):
            self.positions.append(p)
            self.normals.append(_norm(normals[i]) if normals is not None else n)
            self.colors.append(c)
        for i in range(1, len(pts) - 1):
            self.tris.append((base, base + i, base + i + 1))

    def box(self, lo, hi, color, skip=()):
        """An axis-aligned box from corner `lo` to `hi`; `skip` leaves faces out
        ("-y" for one standing on something)."""
        (x0, y0, z0), (x1, y1, z1) = lo, hi
        faces = {
            "+x": ([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0)),
            "-x": ([(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)], (-1, 0, 0)),
            "+y": ([(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)], (0, 1, 0)),
            "-y": ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0)),
            "+z": ([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1)),
            "-z": ([(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)], (0, 0, -1)),
        }
        for key in ("+x", "-x", "+y", "-y", "+z", "-z"):
            if key not in skip:
                pts, out = faces[key]
                self.face(pts, color, out)

    def cylinder(self, base, radius, height, segments, color, smooth=True, caps=(True, True), top_radius=None):
        """Upright, from `base` (its bottom centre) up; a cone with top_radius 0."""
        top_radius = radius if top_radius is None else top_radius
        bx, by, bz = base
        ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments)) for i in range(segments)]
        slope = (radius - top_radius) / height
        for i in range(segments):
            (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % segments]
            pts = [(bx + c0 * radius, by, bz + s0 * radius), (bx + c1 * radius, by, bz + s1 * radius),
                   (bx + c1 * top_radius, by + height, bz + s1 * top_radius),
                   (bx + c0 * top_radius, by + height, bz + s0 * top_radius)]
            if top_radius == 0:
                pts = pts[:3]
            cm, sm = (c0 + c1) / 2, (s0 + s1) / 2
            nrm = None
            if smooth:
                n0, n1 = (c0, slope, s0), (c1, slope, s1)
                nrm = [n0, n1, n1, n0][:len(pts)]
            self.face(pts, color, (cm, 0, sm), nrm)
        if caps[0]:
            self.face([(bx + c * radius, by, bz + s * radius) for c, s in ring], color, (0, -1, 0))
        if caps[1] and top_radius > 0:
            self.face([(bx + c * top_radius, by + height, bz + s * top_radius) for c, s in ring], color, (0, 1, 0))

    def triangle_count(self):
        return len(self.tris)


class Node:
    def __init__(self, name, mesh=None, position=(0, 0, 0), rotation=(0, 0, 0, 1), children=()):
        self.name = name
        self.meshes = [mesh] if isinstance(mesh, Mesh) else list(mesh or [])
        self.position = position
        self.rotation = rotation  # quaternion (x, y, z, w) in the engine's frame
        self.children = list(children)


class Clip:
    """Keys for one node property: ("Crown", "rotation", times, values, "LINEAR")."""

    def __init__(self, name, channels):
        self.name = name
        self.channels = channels


class Model:
    def __init__(self, name, roots, clips=(), materials=None, ground=True, ao_radius=1.5):
        self.name = name
        self.roots = roots
        self.clips = list(clips)
        self.materials = materials or {}
        self.ground = ground          # the model stands on y = 0, which occludes too
        self.ao_radius = ao_radius    # how far occluders count, metres

    def walk(self):
        out = []

        def rec(n, parent, m):
            out.append((n, parent, m))
            for c in n.children:
                rec(c, n, m @ node_matrix(c))

        for r in self.roots:
            rec(r, None, node_matrix(r))
        return out

    def triangle_count(self):
        return sum(m.triangle_count() for n, _, _ in self.walk() for m in n.meshes)


def quat_matrix(q):
    x, y, z, w = q
    return np.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def node_matrix(n):
    m = np.eye(4)
    m[:3, :3] = quat_matrix(n.rotation)
    m[:3, 3] = n.position
    return m


def quat_about_axis(degrees, axis):
    a = _norm(axis) * math.sin(math.radians(degrees) / 2)
    return (float(a[0]), float(a[1]), float(a[2]), math.cos(math.radians(degrees) / 2))


# ---- ambient occlusion -------------------------------------------------------

def _hemisphere(count):
    """Fixed, cosine-weighted directions about +Z (a spiral, no randomness)."""
    golden = math.pi * (3 - math.sqrt(5))
    out = []
    for i in range(count):
        r = math.sqrt((i + 0.5) / count)
        a = i * golden
        out.append((r * math.cos(a), r * math.sin(a), math.sqrt(max(0.0, 1 - r * r))))
    return np.array(out)


def bake_ao(model, rays=32):
    """Per corner: the share of cosine-weighted rays that hit the model (or the
    ground) within ao_radius, nearer hits counting more; the colour is scaled
    by 1 - the mesh's ao_strength * that share."""
    entries = model.walk()
    world_tris = []
    for n, _, m in entries:
        for mesh in n.meshes:
            if not mesh.tris:
                continue
            p = np.array(mesh.positions)
            p = p @ m[:3, :3].T + m[:3, 3]
            world_tris.append(p[np.array(mesh.tris)])
    tris = np.concatenate(world_tris) if world_tris else np.zeros((0, 3, 3))
    v0, e1, e2 = tris[:, 0], tris[:, 1] - tris[:, 0], tris[:, 2] - tris[:, 0]
    dirs = _hemisphere(rays)
    R = model.ao_radius
    for n, _, m in entries:
        for mesh in n.meshes:
            if not mesh.positions:
                continue
            p = np.array(mesh.positions) @ m[:3, :3].T + m[:3, 3]
            nr = np.array(mesh.normals) @ m[:3, :3].T
            occ = np.zeros(len(p))
            for i in range(len(p)):
                nn = _norm(nr[i])
                t = _norm(np.cross(nn, (0, 1, 0) if abs(nn[1]) < 0.9 else (1, 0, 0)))
                b = np.cross(nn, t)
                d = dirs[:, 0:1] * t + dirs[:, 1:2] * b + dirs[:, 2:3] * nn
                o = p[i] + nn * 0.01
                hit = np.full(len(d), np.inf)
                if len(tris):
                    # Moller-Trumbore, every ray against every triangle.
                    pv = np.cross(d[:, None, :], e2[None, :, :])
                    det = np.einsum("rtk,tk->rt", pv, e1)
                    ok = np.abs(det) > 1e-9
                    inv = np.where(ok, 1.0 / np.where(ok, det, 1.0), 0.0)
                    tv = o - v0
                    u = np.einsum("rtk,tk->rt", pv, tv) * inv
                    q = np.cross(tv, e1)
                    v = np.einsum("rk,tk->rt", d, q) * inv
                    dist = np.einsum("tk,tk->t", e2, q)[None, :] * inv
                    valid = ok & (u >= 0) & (v >= 0) & (u + v <= 1) & (dist > 1e-4) & (dist < R)
                    hit = np.where(valid, dist, np.inf).min(axis=1)
                if model.ground:
                    down = d[:, 1] < -1e-6
                    g = np.where(down, (o[1] + 1e-9) / np.where(down, -d[:, 1], 1.0), np.inf)
                    g = np.where(g < R, g, np.inf)
                    hit = np.minimum(hit, g)
                w = np.where(np.isfinite(hit), 1.0 - np.minimum(hit, R) / R * 0.5, 0.0)
                occ[i] = w.mean()
            mesh.ao = [max(0.0, 1.0 - mesh.ao_strength * x) for x in occ]


# ---- the .glb writer ---------------------------------------------------------

def _r(x):
    return float(f"{x:.5f}") + 0.0


class _Bin:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, raw, target=None, stride=None):
        while len(self.data) % 4:
            self.data.append(0)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(raw)}
        if stride:
            view["byteStride"] = stride
        if target:
            view["target"] = target
        self.data += raw
        self.views.append(view)
        return len(self.views) - 1

    def accessor(self, view, ctype, count, typ, normalized=False, lo=None, hi=None):
        a = {"bufferView": view, "componentType": ctype, "count": count, "type": typ}
        if normalized:
            a["normalized"] = True
        if lo is not None:
            a["min"], a["max"] = lo, hi
        self.accessors.append(a)
        return len(self.accessors) - 1


def write_glb(model, path, bake=True):
    if bake:
        bake_ao(model)
    else:
        for n, _, _ in model.walk():
            for mesh in n.meshes:
                mesh.ao = [1.0] * len(mesh.positions)
    b = _Bin()
    materials, mat_index = [], {}
    meshes, nodes = [], []

    def material(name):
        if name not in mat_index:
            spec = model.materials.get(name, {})
            m = {"name": name, "pbrMetallicRoughness": {
                "baseColorFactor": [_r(x) for x in spec.get("color", (1, 1, 1, 1))],
                "metallicFactor": 0.0, "roughnessFactor": 0.9}}
            if "emission" in spec:
                m["emissiveFactor"] = [_r(x) for x in spec["emission"]]
            if spec.get("color", (1, 1, 1, 1))[3] < 1:
                m["alphaMode"] = "BLEND"
            mat_index[name] = len(materials)
            materials.append(m)
        return mat_index[name]

    def mesh_index(parts):
        prims = []
        for mesh in parts:
            # Mirror X for the right-handed file; the reversed corners keep the front.
            pos = [(-_r(p[0]), _r(p[1]), _r(p[2])) for p in mesh.positions]
            nor = [(-_r(n[0]), _r(n[1]), _r(n[2])) for n in mesh.normals]
            col = []
            for c, ao in zip(mesh.colors, mesh.ao):
                col.append(tuple(int(round(min(1.0, to_linear(x) * ao) * 65535)) for x in c) + (65535,))
            lo = [min(p[k] for p in pos) for k in range(3)]
            hi = [max(p[k] for p in pos) for k in range(3)]
            pa = b.accessor(b.add(b"".join(struct.pack("<3f", *p) for p in pos), 34962), 5126, len(pos), "VEC3", lo=lo, hi=hi)
            na = b.accessor(b.add(b"".join(struct.pack("<3f", *n) for n in nor), 34962), 5126, len(nor), "VEC3")
            ca = b.accessor(b.add(b"".join(struct.pack("<4H", *c) for c in col), 34962), 5123, len(col), "VEC4", normalized=True)
            flat = [i for t in mesh.tris for i in (t[0], t[2], t[1])]
            fmt, ct = ("<H", 5123) if len(pos) < 65536 else ("<I", 5125)
            ia = b.accessor(b.add(b"".join(struct.pack(fmt, i) for i in flat), 34963), ct, len(flat), "SCALAR")
            prims.append({"attributes": {"POSITION": pa, "NORMAL": na, "COLOR_0": ca}, "indices": ia,
                          "material": material(mesh.material)})
        meshes.append({"name": parts[0].name, "primitives": prims})
        return len(meshes) - 1

    node_ids = {}

    def add_node(n):
        j = {"name": n.name}
        idx = len(nodes)
        nodes.append(j)
        node_ids[id(n)] = idx
        if any(abs(x) > 1e-9 for x in n.position):
            j["translation"] = [-_r(n.position[0]), _r(n.position[1]), _r(n.position[2])]
        if tuple(n.rotation) != (0, 0, 0, 1):
            x, y, z, w = n.rotation
            j["rotation"] = [_r(x), -_r(y), -_r(z), _r(w)]
        if n.meshes:
            j["mesh"] = mesh_index(n.meshes)
        if n.children:
            j["children"] = [add_node(c) for c in n.children]
        return idx

    roots = [add_node(r) for r in model.roots]
    by_name = {nodes[i]["name"]: i for i in range(len(nodes))}
    animations = []
    for clip in model.clips:
        samplers, channels = [], []
        for node_name, prop, times, values, interp in clip.channels:
            ta = b.accessor(b.add(struct.pack(f"<{len(times)}f", *times)), 5126, len(times), "SCALAR",
                            lo=[min(times)], hi=[max(times)])
            if prop == "translation":
                vals = [(-v[0], v[1], v[2]) for v in values]
                typ = "VEC3"
            elif prop == "rotation":
                vals = [(v[0], -v[1], -v[2], v[3]) for v in values]
                typ = "VEC4"
            else:
                vals, typ = values, "VEC3"
            raw = b"".join(struct.pack(f"<{len(v)}f", *[_r(x) for x in v]) for v in vals)
            va = b.accessor(b.add(raw), 5126, len(vals), typ)
            samplers.append({"input": ta, "output": va, "interpolation": interp})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": by_name[node_name], "path": prop}})
        animations.append({"name": clip.name, "samplers": samplers, "channels": channels})

    doc = {"asset": {"version": "2.0", "generator": "skarrowdelve tools/content/models"},
           "scene": 0, "scenes": [{"name": model.name, "nodes": roots}], "nodes": nodes,
           "meshes": meshes, "materials": materials}
    if animations:
        doc["animations"] = animations
    while len(b.data) % 4:
        b.data.append(0)
    doc["accessors"] = b.accessors
    doc["bufferViews"] = b.views
    doc["buffers"] = [{"byteLength": len(b.data)}]
    js = json.dumps(doc, separators=(",", ":")).encode()
    js += b" " * (-len(js) % 4)
    out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(js) + 8 + len(b.data))
    out += struct.pack("<II", len(js), 0x4E4F534A) + js
    out += struct.pack("<II", len(b.data), 0x004E4942) + bytes(b.data)
    with open(path, "wb") as f:
        f.write(out)
    return model.triangle_count()
