#!/usr/bin/python3
"""Draws the front end's own pictures into content/textures/menu/: the splash
badge (a bus seen from the front on the accent disc) and the three cards of
the environment selection (the same street skyline by day, at dusk and at
night). Shapes are signed distances sampled per pixel, so edges are
anti-aliased; the output is byte-stable. The slideshow pictures are
screenshots of the game itself (tools/content/menu_slides.sh).

    /usr/bin/python3 tools/content/menu_textures.py
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_draw import ACCENT, PANEL, WHITE, Shapes, hex_rgb, write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "textures", "menu")


def coords(w, h):
    """Pixel centres in units of the height: x in [0, w/h], y in [0, 1], y up."""
    xs = (np.arange(w) + 0.5) / h
    ys = 1 - (np.arange(h) + 0.5) / h
    return np.meshgrid(xs, ys)


class Canvas(Shapes):
    """A picture painted shape by shape over its pixel centres (coords)."""
    def __init__(self, w, h):
        super().__init__(*coords(w, h), 1.0 / h)
        self.w, self.h = w, h
        self.rgb = np.zeros((h, w, 3))
        self.a = np.zeros((h, w))

    def paint(self, d, colour, alpha=1.0):
        c = self.coverage(d) * alpha
        col = colour if isinstance(colour, np.ndarray) and colour.ndim == 3 else np.asarray(colour)
        self.rgb = self.rgb * (1 - c[..., None]) + col * c[..., None]
        self.a = self.a + c * (1 - self.a)

    def fill(self, colour):
        self.rgb[:] = colour
        self.a[:] = 1

    def save(self, name):
        rgba = np.dstack([self.rgb, self.a])
        out = np.round(np.clip(rgba, 0, 1) * 255).astype(np.uint8)
        write_png(os.path.join(OUT, name + ".png"), out)


def badge():
    """The splash badge: a front view of a city bus on the accent disc."""
    c = Canvas(256, 256)
    c.paint(c.circle(0.5, 0.5, 0.48), PANEL)
    c.paint(c.circle(0.5, 0.5, 0.44), ACCENT)
    body = c.box(0.5, 0.52, 0.22, 0.27, 0.06)
    c.paint(body, WHITE)
    c.paint(c.box(0.5, 0.79, 0.16, 0.035, 0.02), PANEL)          # destination board
    c.paint(c.box(0.5, 0.6, 0.18, 0.12, 0.03), hex_rgb("#2F4A5E"))  # windscreen
    c.paint(c.box(0.5, 0.6, 0.004, 0.12), WHITE)                  # pillar
    for sx in (0.36, 0.64):
        c.paint(c.circle(sx, 0.36, 0.035), ACCENT)                  # head lamps
        c.paint(c.box(sx, 0.2, 0.045, 0.05, 0.02), PANEL)        # wheels
    c.paint(c.box(0.5, 0.36, 0.07, 0.012, 0.006), PANEL)          # grille
    c.paint(c.box(0.5, 0.27, 0.2, 0.02, 0.01), hex_rgb("#A9AFB7"))  # bumper
    c.save("logo_badge")


def skyline(c, rng, wall, window, lit_share, lit_colour):
    """Three rows of blocks, the farthest palest, windows lit at random."""
    widths = [(0.18, 0.32), (0.14, 0.26), (0.12, 0.22)]
    for row, (wmin, wmax) in enumerate(widths):
        base = 0.18 - 0.03 * row
        left = -0.05
        shade = wall * (0.75 + 0.12 * row)
        while left < c.w / c.h:
            bw = rng.uniform(wmin, wmax)
            bh = rng.uniform(0.22, 0.5) - 0.07 * row
            cx = left + bw / 2
            c.paint(c.box(cx, base + bh / 2, bw / 2 - 0.006, bh / 2), shade)
            if row == 2:
                cols = int(bw / 0.045)
                rows = int(bh / 0.06)
                for i in range(cols):
                    for j in range(rows):
                        wx = cx - (cols - 1) * 0.0225 + i * 0.045
                        wy = base + 0.05 + j * 0.06
                        if wy > base + bh - 0.04:
                            continue
                        lit = rng.uniform() < lit_share
                        c.paint(c.box(wx, wy, 0.011, 0.016, 0.003), lit_colour if lit else window)
            left += bw
    c.paint(c.box(c.w / c.h / 2, 0.04, c.w / c.h, 0.1), hex_rgb("#4A4E57") * (wall.mean() * 1.2 + 0.3))
    for k in range(8):
        c.paint(c.box(0.05 + k * 0.13, 0.07, 0.03, 0.004), hex_rgb("#F2F2EE") * (wall.mean() + 0.4))


def sky(c, top, bottom):
    t = np.clip((c.y - 0.15) / 0.85, 0, 1)[..., None]
    c.rgb[:] = bottom * (1 - t) + top * t
    c.a[:] = 1


def environments():
    w, h = 320, 360
    # Day: a high sun in a blue sky.
    c = Canvas(w, h)
    sky(c, hex_rgb("#5AA9E6"), hex_rgb("#BFE3F7"))
    c.paint(c.circle(0.68, 0.82, 0.075), hex_rgb("#FFF3DD"))
    c.paint(c.circle(0.68, 0.82, 0.11), hex_rgb("#FFF3DD"), 0.25)
    skyline(c, np.random.default_rng(3), hex_rgb("#EAD9B8"), hex_rgb("#2F4A5E"), 0.0, ACCENT)
    c.save("env_day")
    # Dusk: a low orange sun behind the blocks, the first windows lit.
    c = Canvas(w, h)
    sky(c, hex_rgb("#3B3F7A"), hex_rgb("#F29A4A"))
    c.paint(c.circle(0.3, 0.62, 0.08), hex_rgb("#FFD36E"))
    c.paint(c.circle(0.3, 0.62, 0.14), hex_rgb("#FFD36E"), 0.3)
    skyline(c, np.random.default_rng(3), hex_rgb("#8C5A6B"), hex_rgb("#3A3050"), 0.3, hex_rgb("#FFD36E"))
    c.save("env_dusk")
    # Night: moon, stars, most windows lit.
    c = Canvas(w, h)
    sky(c, hex_rgb("#0E1630"), hex_rgb("#283A5C"))
    rng = np.random.default_rng(7)
    for _ in range(40):
        c.paint(c.circle(rng.uniform(0, w / h), rng.uniform(0.55, 1), rng.uniform(0.002, 0.005)), WHITE, 0.8)
    c.paint(c.circle(0.7, 0.83, 0.06), hex_rgb("#F4F1EA"))
    c.paint(c.circle(0.73, 0.85, 0.055), hex_rgb("#0E1630"))
    skyline(c, np.random.default_rng(3), hex_rgb("#2A3550"), hex_rgb("#1B2236"), 0.6, hex_rgb("#FFD36E"))
    c.save("env_night")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    badge()
    environments()
    print("wrote", os.path.normpath(OUT))
