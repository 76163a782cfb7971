"""Pictures drawn from signed distances (negative inside) sampled at pixel
centres, so every edge is anti-aliased: the shapes over a grid of sample
points, their coverage, the UI theme's colours as RGB and a byte-stable PNG
writer (no image library). Used by content/textures/make_ui_icons.py (the
theme's glyphs) and menu_textures.py (the front end's pictures)."""
import math
import os
import struct
import sys
import zlib

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_kit import ACCENT_HEX, PANEL_HEX  # noqa: E402


def write_png(path, rgba):
    """An 8-bit RGBA image (h x w x 4, uint8), rows unfiltered, compressed at level 9."""
    h, w, _ = rgba.shape
    raw = b"".join(b"\x00" + rgba[y].tobytes() for y in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def hex_rgb(h):
    return np.array([int(h[i:i + 2], 16) / 255.0 for i in (1, 3, 5)])


ACCENT = hex_rgb(ACCENT_HEX)
PANEL = hex_rgb(PANEL_HEX)
WHITE = np.ones(3)


def cover(d, px):
    """Coverage of a shape from its signed distance, `px` one pixel in the distance's units."""
    return np.clip(0.5 - d / px, 0, 1)


def union(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.minimum(out, d)
    return out


def cut(a, b):
    return np.maximum(a, -b)


class Shapes:
    """Signed distances over one grid of sample points: `x`, `y` arrays (y up), `px` one pixel
    in their units."""

    def __init__(self, x, y, px):
        self.x, self.y, self.px = x, y, px

    def coverage(self, d):
        return cover(d, self.px)

    def circle(self, cx, cy, r):
        return np.hypot(self.x - cx, self.y - cy) - r

    def ring(self, cx, cy, r, t):
        return np.abs(np.hypot(self.x - cx, self.y - cy) - r) - t

    def box(self, cx, cy, hw, hh, r=0.0):
        """A rectangle of half sizes hw, hh with corners rounded to radius r."""
        qx = np.abs(self.x - cx) - hw + r
        qy = np.abs(self.y - cy) - hh + r
        return np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - r

    def segment(self, ax, ay, bx, by, t):
        px, py, dx, dy = self.x - ax, self.y - ay, bx - ax, by - ay
        h = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0, 1)
        return np.hypot(px - dx * h, py - dy * h) - t

    def polygon(self, pts):
        """A convex polygon, corners counter-clockwise."""
        d = None
        for i in range(len(pts)):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
            ex, ey = bx - ax, by - ay
            ln = math.hypot(ex, ey)
            e = ((self.x - ax) * ey - (self.y - ay) * ex) / ln  # positive outside for a CCW polygon
            d = e if d is None else np.maximum(d, e)
        return d

    def arc(self, cx, cy, r, t, a0, a1):
        """A stroke along a circle from angle a0 to a1 (degrees, counter-clockwise from +x), round caps."""
        ang = np.degrees(np.arctan2(self.y - cy, self.x - cx))
        span = (a1 - a0) % 360
        inside = ((ang - a0) % 360) <= span
        d = np.where(inside, np.abs(np.hypot(self.x - cx, self.y - cy) - r) - t, np.inf)
        for a in (a0, a1):
            ex, ey = cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))
            d = np.minimum(d, np.hypot(self.x - ex, self.y - ey) - t)
        return d

    def arrowhead(self, tipx, tipy, deg, length, width):
        """A triangle pointing along `deg` with its tip at (tipx, tipy)."""
        a = math.radians(deg)
        fx, fy = math.cos(a), math.sin(a)
        bx, by = tipx - fx * length, tipy - fy * length
        nx, ny = -fy * width, fx * width
        return self.polygon([(bx - nx, by - ny), (tipx, tipy), (bx + nx, by + ny)])
