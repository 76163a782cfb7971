#!/usr/bin/env python3
"""Draws the game's small UI textures as PNG files (no image library needed).

    python3 content/textures/make_textures.py
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "content"))
from ui_draw import write_png  # noqa: E402


def png(path, w, h, pixel):
    rgba = np.array([[pixel(x, y) for x in range(w)] for y in range(h)], dtype=np.uint8)
    write_png(path, rgba)


def steering_wheel(x, y, n=256):
    """A rim, a hub and three spokes; the top of the rim marked so the turn shows."""
    cx = cy = (n - 1) / 2
    dx, dy = x - cx, cy - y
    r = math.hypot(dx, dy) / (n / 2)
    a = math.degrees(math.atan2(dx, dy)) % 360
    def soft(d):
        return max(0.0, min(1.0, d * n / 4))
    inside = 0.0
    if 0.78 <= r <= 0.98:
        inside = soft(min(r - 0.78, 0.98 - r))
    elif r <= 0.2:
        inside = soft(0.2 - r)
    else:
        for spoke in (90, 270, 180):
            d = min(abs(a - spoke), 360 - abs(a - spoke))
            if r < 0.8 and d * math.pi / 180 * r < 0.07:
                inside = 1.0
    if inside == 0:
        return (0, 0, 0, 0)
    marker = 0.78 <= r <= 0.98 and (a < 6 or a > 354)
    c = (230, 80, 40) if marker else (40, 40, 44)
    return (c[0], c[1], c[2], int(255 * inside))


here = os.path.dirname(os.path.abspath(__file__))
png(os.path.join(here, "steering_wheel.png"), 256, 256, steering_wheel)
print("wrote", os.path.join(here, "steering_wheel.png"))
