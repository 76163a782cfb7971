"""The kit's occlusion bake (kit.bake_ao: the same rays, weights and
strengths), with two differences the city's big models need:

- each corner is tested only against the triangles whose bounds come within
  the model's ao_radius of it, which cannot change a result (a hit further
  away does not count) but keeps a 1,500-triangle building to seconds;
- nodes named in `skip` (road paint) neither cast nor receive occlusion.

`Prebaked` is a kit Model that `finish()` bakes once it is complete; the
writer's own bake then finds nothing to do (its walk is empty once baked)."""
import numpy as np

import kit
from kit import Model


class Prebaked(Model):
    def __init__(self, *args, skip=(), **kwargs):
        super().__init__(*args, **kwargs)
        self._skip = skip
        self._baked = False

    def finish(self):
        bake(self, self._skip)
        self._baked = True
        return self

    def walk(self):
        return [] if self._baked else super().walk()

    def triangle_count(self):
        return sum(m.triangle_count() for n, _, _ in Model.walk(self) for m in n.meshes)


def bake(model, skip=(), rays=32):
    entries = [e for e in Model.walk(model)]
    receivers = []
    world_tris = []
    for n, _, m in entries:
        for mesh in n.meshes:
            if n.name in skip:
                mesh.ao = [1.0] * len(mesh.positions)
                continue
            receivers.append((mesh, m))
            if mesh.tris:
                p = np.array(mesh.positions) @ m[:3, :3].T + m[:3, 3]
                world_tris.append(p[np.array(mesh.tris)])
    tris = np.concatenate(world_tris) if world_tris else np.zeros((0, 3, 3))
    lo, hi = tris.min(axis=1), tris.max(axis=1)
    dirs = kit._hemisphere(rays)
    R = model.ao_radius
    for mesh, m in receivers:
        if not mesh.positions:
            mesh.ao = []
            continue
        p = np.array(mesh.positions) @ m[:3, :3].T + m[:3, 3]
        nr = np.array(mesh.normals) @ m[:3, :3].T
        occ = np.zeros(len(p))
        for i in range(len(p)):
            nn = kit._norm(nr[i])
            t = kit._norm(np.cross(nn, (0, 1, 0) if abs(nn[1]) < 0.9 else (1, 0, 0)))
            b = np.cross(nn, t)
            d = dirs[:, 0:1] * t + dirs[:, 1:2] * b + dirs[:, 2:3] * nn
            o = p[i] + nn * 0.01
            near = np.all((lo - R <= o) & (hi + R >= o), axis=1)
            sub = tris[near]
            hit = np.full(len(d), np.inf)
            if len(sub):
                v0, e1, e2 = sub[:, 0], sub[:, 1] - sub[:, 0], sub[:, 2] - sub[:, 0]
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
