#!/usr/bin/python3
"""Draws the game's UI theme into content/textures/ui/: flat white glyphs for
every on-screen control, the round base that buttons and panels are sliced
from, and the speedometer's dial and needle. Shapes are signed distances
sampled per pixel, so every edge is anti-aliased; the output is byte-stable.

    /usr/bin/python3 content/textures/make_ui_icons.py
"""
import math
import os
import sys

import numpy as np

# The shapes and the PNG writer are the content tools' (tools/content/ui_draw.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "content"))
from ui_draw import Shapes, cut, union, write_png  # noqa: E402

N = 128  # pixels a side


def grid(n=N):
    c = (np.arange(n) + 0.5) / n * 2 - 1
    x, y = np.meshgrid(c, -c)  # y up, top row first
    return x, y


X, Y = grid()
PX = 2.0 / N  # one pixel in shape units
# Signed distances (negative inside), in units of half the image.
_shapes = Shapes(X, Y, PX)
circle, ring, box, segment, polygon, arc, arrowhead, coverage = (
    _shapes.circle, _shapes.ring, _shapes.box, _shapes.segment, _shapes.polygon, _shapes.arc, _shapes.arrowhead,
    _shapes.coverage)


def image(alpha, rgb=(255, 255, 255)):
    out = np.zeros((N, N, 4), dtype=np.uint8)
    out[..., 0], out[..., 1], out[..., 2] = rgb
    out[..., 3] = np.round(alpha * 255).astype(np.uint8)
    return out


def mirror(d):
    return d[:, ::-1]


# The glyphs, drawn inside a circle of radius ~0.62 so they sit on any base.
def g_left():
    return union(arrowhead(-0.62, 0, 180, 0.62, 0.5), box(0.18, 0, 0.42, 0.17, 0.06))


def g_accelerator():
    plate = box(0, -0.08, 0.36, 0.56, 0.14)
    ridges = union(*[box(0, y, 0.2, 0.045, 0.04) for y in (-0.42, -0.22, -0.02, 0.18)])
    return union(cut(plate, ridges), arrowhead(0, 0.84, 90, 0.26, 0.3))


def g_brake():
    plate = box(0, 0.06, 0.52, 0.36, 0.14)
    ridges = union(*[box(x, 0.06, 0.045, 0.22, 0.04) for x in (-0.3, -0.1, 0.1, 0.3)])
    return union(cut(plate, ridges), arrowhead(0, -0.8, -90, 0.24, 0.3))


def g_nitro():
    outer = union(circle(0, -0.3, 0.42),
                  polygon([(-0.42, -0.3), (0.42, -0.3), (0.12, 0.82)]),
                  polygon([(-0.42, -0.26), (0.02, -0.1), (-0.3, 0.46)]),
                  polygon([(0.05, -0.1), (0.42, -0.26), (0.36, 0.3)]))
    inner = union(circle(0, -0.36, 0.2), polygon([(-0.2, -0.36), (0.2, -0.36), (0.04, 0.22)]))
    return cut(outer, inner)


def g_drift():
    tyre = cut(circle(0.18, -0.05, 0.44), circle(0.18, -0.05, 0.2))
    lines = union(segment(-0.74, 0.22, -0.42, 0.22, 0.07), segment(-0.8, -0.05, -0.38, -0.05, 0.07),
                  segment(-0.74, -0.32, -0.42, -0.32, 0.07))
    return union(tyre, lines, arc(0.18, -0.05, 0.62, 0.06, 40, 140))


def g_camera():
    body = box(0, -0.06, 0.66, 0.42, 0.12)
    bump = box(-0.18, 0.4, 0.22, 0.12, 0.06)
    lens = circle(0.02, -0.08, 0.26)
    return union(cut(union(body, bump), lens), circle(0.02, -0.08, 0.14))


def g_reset():
    return union(arc(0, 0, 0.48, 0.1, 110, 400 - 10), arrowhead(-0.22, 0.67, 155, 0.34, 0.26))


def g_pause():
    return union(box(-0.24, 0, 0.12, 0.5, 0.04), box(0.24, 0, 0.12, 0.5, 0.04))


def g_door():
    frame = cut(box(0, 0, 0.42, 0.66, 0.04), box(0, -0.06, 0.3, 0.6, 0.02))
    leaf = box(0, -0.06, 0.24, 0.56, 0.02)
    return union(frame, cut(leaf, circle(0.14, -0.06, 0.06)))


def g_exit():
    frame = cut(box(-0.28, 0, 0.36, 0.62, 0.06), box(-0.28, 0, 0.24, 0.5, 0.02))
    frame = cut(frame, box(0.12, 0, 0.2, 0.2))
    return union(frame, box(0.12, 0, 0.34, 0.08), arrowhead(0.74, 0, 0, 0.3, 0.26))


def g_enter():
    frame = cut(box(0.28, 0, 0.36, 0.62, 0.06), box(0.28, 0, 0.24, 0.5, 0.02))
    frame = cut(frame, box(-0.12, 0, 0.2, 0.2))
    return union(frame, box(-0.32, 0, 0.3, 0.08), arrowhead(0.3, 0, 0, 0.3, 0.26))


def g_stop_car():
    pts = [(0.66 * math.cos(math.radians(22.5 + 45 * i)), 0.66 * math.sin(math.radians(22.5 + 45 * i))) for i in range(8)]
    return cut(polygon(pts), box(0, 0, 0.4, 0.1, 0.03))


def g_rewind():
    return union(arrowhead(-0.66, 0, 180, 0.6, 0.44), arrowhead(0.06, 0, 180, 0.6, 0.44))


def g_roll_left():
    return union(circle(0.3, -0.12, 0.3), arrowhead(-0.7, 0.3, 180, 0.3, 0.22), box(-0.2, 0.3, 0.3, 0.07))


def g_turn_left():
    """The view turning anticlockwise about the bus (the dot)."""
    r, a1 = 0.52, 215
    tip = (r * math.cos(math.radians(a1)), r * math.sin(math.radians(a1)))
    return union(arc(0, 0, r, 0.09, -35, a1 - 20), arrowhead(tip[0], tip[1], a1 + 90, 0.34, 0.26),
                 circle(0, 0, 0.14))


def g_joystick_base():
    d = ring(0, 0, 0.9, 0.05)
    for deg in (0, 90, 180, 270):
        a = math.radians(deg)
        d = union(d, arrowhead(0.74 * math.cos(a), 0.74 * math.sin(a), deg, 0.16, 0.16))
    return d


def g_dial():
    """The speedometer's face: an arc over 200 degrees (250 units of the
    needle's 0.8 degrees per unit) with a tick every 25 units, longer every 50."""
    d = arc(0, 0, 0.92, 0.025, -10, 190)
    for i in range(11):
        a = math.radians(190 - 20 * i)
        major = i % 2 == 0
        r0 = 0.74 if major else 0.82
        d = union(d, segment(r0 * math.cos(a), r0 * math.sin(a), 0.92 * math.cos(a), 0.92 * math.sin(a),
                             0.03 if major else 0.018))
    return d


def g_check():
    return union(segment(-0.5, 0.0, -0.14, -0.38, 0.12), segment(-0.14, -0.38, 0.56, 0.44, 0.12))


def g_star():
    """Five points round an inner pentagon."""
    rim, waist = 0.9, 0.342
    corner = [math.radians(90 + 72 * i) for i in range(5)]
    # The pentagon reaches a little past the points' bases so no seam shows.
    d = polygon([(1.04 * waist * math.cos(a), 1.04 * waist * math.sin(a)) for a in [c - math.radians(36) for c in corner]])
    for c in corner:
        a, b = c - math.radians(36), c + math.radians(36)
        d = union(d, polygon([(waist * math.cos(a), waist * math.sin(a)), (rim * math.cos(c), rim * math.sin(c)),
                              (waist * math.cos(b), waist * math.sin(b))]))
    return d


def g_needle():
    """Points up from the centre; the tail sits below it."""
    return union(polygon([(-0.07, -0.18), (0.07, -0.18), (0.012, 0.92), (-0.012, 0.92)]), circle(0, 0, 0.12))


ICONS = {
    "left": g_left,
    "right": lambda: mirror(g_left()),
    "accelerator": g_accelerator,
    "brake": g_brake,
    "nitro": g_nitro,
    "drift": g_drift,
    "camera": g_camera,
    "reset": g_reset,
    "pause": g_pause,
    "door": g_door,
    "exit": g_exit,
    "enter": g_enter,
    "stop_car": g_stop_car,
    "rewind": g_rewind,
    "roll_left": g_roll_left,
    "roll_right": lambda: mirror(g_roll_left()),
    "turn_left": g_turn_left,
    "turn_right": lambda: mirror(g_turn_left()),
    "joystick_base": g_joystick_base,
    "joystick_knob": lambda: circle(0, 0, 0.92),
    # The base of every button and panel: a disc, sliced into rounded
    # rectangles by Image.slice or drawn whole for round buttons.
    "round": lambda: circle(0, 0, 1 - PX),
    "check": g_check,
    "star": g_star,
    "dial": g_dial,
    "needle": g_needle,
}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ui")
    os.makedirs(out, exist_ok=True)
    for name, shape in ICONS.items():
        write_png(os.path.join(out, name + ".png"), image(coverage(shape())))
    print("wrote", len(ICONS), "images to", out)


if __name__ == "__main__":
    main()
