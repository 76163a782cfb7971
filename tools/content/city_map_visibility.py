"""Which 36 m cells of the city can be seen from which: the lists of the
`VisibilityCells` component on the city's static root, so the renderer
leaves out the streets hidden behind the rows of buildings.

A cell sees another if a sight line from an eye anywhere in it (eyes every
6 m, at most MAX_EYE metres up) reaches the top of something in the other
without passing under the top of a building between. The buildings are
solid boxes of their footprints and wall heights (roofs and awnings hide
nothing); lamps and trees are discs PROP_REACH wide as tall as they are, and
whatever else stands on the ground is taken as GROUND_TOP tall. The
answer is widened so it stays conservative: a building seen at all marks
every cell within REACH of its footprint (its parts are merged by their own
centres), and a piece of ground seen marks every cell within REACH of it
(a prop at a cell's edge belongs to the next)."""
import math
import multiprocessing
import os

import numpy as np

from city_map_layout import CELL, GRID, ORIGIN

MAX_EYE = 6.0        # the highest camera the lists hold for (a chase camera is 5-6 m up)
GROUND_TOP = 3.5     # signals, kiosks, shelters, benches, the road itself
PROPS = {"lamp_post": 6.5, "tree": 7.0}
PROP_REACH = 2.5
REACH = 12.0         # the component's `reach`: how far a part may stand outside its cell
EYE_STEP = 6.0       # eyes across a cell
RAYS = 1440          # sight lines round each eye (0.25 degrees apart)
STEP = 0.5           # metres along a sight line
RES = 1.0            # raster cell, metres

# Wall heights (the flat top, no roof) and the highest point (roof included)
# of the kit's buildings: docs/city.md.
HEIGHTS = {"building_a_4f": (13.8, 16.2), "building_b_6f": (20.2, 22.6), "building_c_8f": (26.6, 29.0),
           "building_d_2f": (7.4, 11.6), "building_e_3f": (10.6, 15.1), "hotel": (20.2, 22.6)}
SIZES = {"building_a_4f": (12.0, 10.0), "building_b_6f": (15.0, 11.0), "building_c_8f": (18.0, 11.0),
         "building_d_2f": (9.0, 9.0), "building_e_3f": (12.0, 10.0), "hotel": (21.0, 10.0)}

# The town's cells and a ring of RING cells round it (the walls and the
# skyline beyond them: no camera stands there, but they hide behind the town).
RING = 2
CELLS = (GRID[0] + 2 * RING, GRID[1] + 2 * RING)
GRID_ORIGIN = (-(ORIGIN[0] + 0.5 + RING) * CELL, -(ORIGIN[1] + 0.5 + RING) * CELL)


def footprints(buildings, hotel, skyline):
    """(stem, x, z, yaw degrees) of every building, the hotel and the skyline's blocks."""
    out = []
    for o in buildings["children"] + [hotel] + skyline:
        if "prefab" in o:
            stem = o["prefab"].rsplit("/", 1)[-1][:-5]
        else:
            stem = o["components"][0]["fields"]["path"].rsplit("/", 1)[-1][:-4]
        if stem not in SIZES:
            continue
        p = o["transform"]["position"]
        yaw = o["transform"].get("rotation", [0, 0, 0])[1]
        out.append((stem, p[0], p[2], yaw))
    return out


def tall_props(props):
    """(top, x, z) of the props taller than GROUND_TOP."""
    out = []
    for o in props["children"]:
        stem = o.get("prefab", "").rsplit("/", 1)[-1][:-5]
        if stem in PROPS:
            p = o["transform"]["position"]
            out.append((PROPS[stem], p[0], p[2]))
    return out


class Raster:
    def __init__(self, prints, props):
        self.x0, self.z0 = GRID_ORIGIN[0] - REACH, GRID_ORIGIN[1] - REACH
        self.nx = int(round((CELLS[0] * CELL + 2 * REACH) / RES))
        self.nz = int(round((CELLS[1] * CELL + 2 * REACH) / RES))
        xs = self.x0 + (np.arange(self.nx) + 0.5) * RES
        zs = self.z0 + (np.arange(self.nz) + 0.5) * RES
        px, pz = np.meshgrid(xs, zs)
        self.wall = np.zeros((self.nz, self.nx))               # occluder height, 0 where open
        self.top = np.full((self.nz, self.nx), GROUND_TOP)     # the highest thing to be seen there
        self.owner = np.full((self.nz, self.nx), -1, dtype=np.int32)
        for top, x, z in props:
            c0, c1 = max(0, int((x - 4 - self.x0) / RES)), int((x + 4 - self.x0) / RES) + 1
            r0, r1 = max(0, int((z - 4 - self.z0) / RES)), int((z + 4 - self.z0) / RES) + 1
            near = (px[r0:r1, c0:c1] - x) ** 2 + (pz[r0:r1, c0:c1] - z) ** 2 <= PROP_REACH ** 2
            win = self.top[r0:r1, c0:c1]
            win[near] = np.maximum(win[near], top)
        self.reach = []                                        # cells within REACH of each building
        for k, (stem, x, z, yaw) in enumerate(prints):
            w, d = SIZES[stem]
            wall, top = HEIGHTS[stem]
            a = math.radians(yaw)
            # The object's local x and z axes in the world (a yaw turns +Z towards +X).
            ux, uz = math.cos(a), -math.sin(a)
            vx, vz = math.sin(a), math.cos(a)
            # Only the raster round it: a window as wide as the footprint's diagonal and REACH.
            r = math.hypot(w, d) / 2 + REACH + 1
            c0 = max(0, int((x - r - self.x0) / RES)); c1 = min(self.nx, int((x + r - self.x0) / RES) + 1)
            r0 = max(0, int((z - r - self.z0) / RES)); r1 = min(self.nz, int((z + r - self.z0) / RES) + 1)
            wx, wz = px[r0:r1, c0:c1], pz[r0:r1, c0:c1]
            lx = (wx - x) * ux + (wz - z) * uz
            lz = (wx - x) * vx + (wz - z) * vz
            inside = (np.abs(lx) <= w / 2) & (np.abs(lz) <= d / 2)
            for layer, v in ((self.wall, wall), (self.top, top)):
                win = layer[r0:r1, c0:c1]
                win[inside] = np.maximum(win[inside], v)
            self.owner[r0:r1, c0:c1][inside] = k
            grown = (np.abs(lx) <= w / 2 + REACH) & (np.abs(lz) <= d / 2 + REACH)
            self.reach.append(np.unique(self.cells_of(wx[grown], wz[grown])))
        # Every cell within REACH of each raster cell, as four layers (-1: none).
        self.near = np.stack([self.cells_of(px + dx, pz + dz) for dx in (-REACH, REACH) for dz in (-REACH, REACH)])
        self.px, self.pz = px, pz
        self.tmax = float(self.top.max())

    @staticmethod
    def cells_of(x, z):
        i = np.floor((x - GRID_ORIGIN[0]) / CELL).astype(np.int64)
        j = np.floor((z - GRID_ORIGIN[1]) / CELL).astype(np.int64)
        ok = (i >= 0) & (i < CELLS[0]) & (j >= 0) & (j < CELLS[1])
        return np.where(ok, i + j * CELLS[0], -1)

    def viewshed(self, ex, ez, seen):
        """Marks in `seen` the raster cells whose top an eye at (ex, MAX_EYE, ez) sees."""
        ang = np.arange(RAYS) * (2 * math.pi / RAYS)
        dx, dz = np.sin(ang), np.cos(ang)
        best = np.full(RAYS, -np.inf)
        alive = np.arange(RAYS)
        chunk = 48
        k0 = 1
        while alive.size:
            s = (np.arange(k0, k0 + chunk) * STEP)[None, :]
            x = ex + dx[alive, None] * s
            z = ez + dz[alive, None] * s
            ix = np.floor((x - self.x0) / RES).astype(np.int64)
            iz = np.floor((z - self.z0) / RES).astype(np.int64)
            inside = (ix >= 0) & (ix < self.nx) & (iz >= 0) & (iz < self.nz)
            ixc, izc = np.clip(ix, 0, self.nx - 1), np.clip(iz, 0, self.nz - 1)
            wall = self.wall[izc, ixc]
            occ = np.where(wall > 0, (wall - MAX_EYE) / s, -np.inf)
            run = np.maximum.accumulate(np.concatenate([best[alive, None], occ], axis=1), axis=1)
            before = run[:, :-1]
            vis = inside & ((self.top[izc, ixc] - MAX_EYE) / s > before)
            seen[izc[vis], ixc[vis]] = True
            best[alive] = run[:, -1]
            k0 += chunk
            far = (k0 * STEP)
            # Done: left the raster, or nothing beyond can rise above what is in the way.
            out = ~inside[:, -1]
            hidden = best[alive] * far >= self.tmax - MAX_EYE
            alive = alive[~(out | hidden)]

    def visible_cells(self, cell):
        i, j = cell % CELLS[0], cell // CELLS[0]
        if not (RING <= i < CELLS[0] - RING and RING <= j < CELLS[1] - RING):
            return list(range(CELLS[0] * CELLS[1]))  # outside the walls: everything
        x0, z0 = GRID_ORIGIN[0] + i * CELL, GRID_ORIGIN[1] + j * CELL
        seen = np.zeros((self.nz, self.nx), dtype=bool)
        eyes = 0
        n = int(round(CELL / EYE_STEP))
        for a in range(n + 1):
            for b in range(n + 1):
                # Corners and edges included: a camera may stand anywhere in the cell.
                ex = min(x0 + a * EYE_STEP, x0 + CELL - 0.01)
                ez = min(z0 + b * EYE_STEP, z0 + CELL - 0.01)
                ix, iz = int((ex - self.x0) / RES), int((ez - self.z0) / RES)
                if self.wall[iz, ix] > 0:
                    continue  # inside a building
                self.viewshed(ex, ez, seen)
                eyes += 1
        if eyes == 0:
            return list(range(CELLS[0] * CELLS[1]))
        out = set(np.unique(self.near[:, seen]).tolist())  # the corners of a square 2 REACH wide touch every cell it does
        for k in np.unique(self.owner[seen]).tolist():
            if k >= 0:
                out.update(self.reach[k].tolist())
        out.discard(-1)
        out.add(cell)
        return sorted(out)


_raster = None


def _cell_lists(cells):
    return [_raster.visible_cells(c) for c in cells]


def visibility_cells(buildings, props, hotel, skyline):
    """The VisibilityCells component of the city's static root."""
    global _raster
    _raster = Raster(footprints(buildings, hotel, skyline), tall_props(props))
    n = CELLS[0] * CELLS[1]
    # Cells are independent: shared out over a few processes (forked, so they read the raster as it is),
    # the lists joined back in cell order.
    jobs = max(1, min(8, os.cpu_count() or 1))
    parts = [list(range(k, n, jobs)) for k in range(jobs)]
    if jobs > 1 and "fork" in multiprocessing.get_all_start_methods():
        with multiprocessing.get_context("fork").Pool(jobs) as pool:
            done = pool.map(_cell_lists, parts)
    else:
        done = [_cell_lists(p) for p in parts]
    lists = [None] * n
    for cells, got in zip(parts, done):
        for c, v in zip(cells, got):
            lists[c] = v
    return {"type": "VisibilityCells", "fields": {
        "origin": [GRID_ORIGIN[0], GRID_ORIGIN[1]], "cellSize": CELL, "columns": CELLS[0], "rows": CELLS[1],
        "maxEyeHeight": MAX_EYE, "reach": REACH, "visible": lists}}
