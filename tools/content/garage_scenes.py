#!/usr/bin/env python3
"""Writes the two menu scenes of the bus garage and the level selection:

    content/scenes/bus_selection.json    "BusSelection"
    content/scenes/level_selection.json  "LevelSelection"
    content/textures/menus/loading.png   the garage's full-screen "Loading" picture

The garage is an outdoor showroom on a city plaza: a round display stand in
the middle, town houses and trees behind, lamp posts and planters round it.
Each display model is a turntable (its local z axis points up, so BusRotation
turns it about the vertical) carrying the bus model turned back upright.

UI on the 1280 x 720 reference canvas in the theme of Proving Ground: panels
and buttons are the round sprite sliced, glyphs white, dialog buttons the
accent; text is never under 20 reference pixels, so it keeps 12 pixels at
800 x 450. Run it again after changing it:

    /usr/bin/python3 tools/content/garage_scenes.py
"""
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from menu_scenes import bind, image, rect  # noqa: E402  (the front end's rects, images and bindings)

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

PANEL = [0.118, 0.165, 0.227, 0.85]   # #1E2A3A at 85 %
PANEL_SOLID = [0.118, 0.165, 0.227, 1]
ACCENT = [0.949, 0.725, 0.118, 1]     # #F2B91E
SUCCESS = [0.298, 0.686, 0.314, 1]    # #4CAF50
WHITE = [1, 1, 1, 1]
DISABLED = [0.541, 0.58, 0.639, 1]    # #8A94A3
SHADE = [0, 0, 0, 0.45]
E = 24     # distance from the screen edges
B = 50     # the advert banner strip at the bottom


def stretch():
    return {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                         "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}}


def base(color=PANEL, slice_=24, raycast=True):
    f = {"sprite": "ui/round", "color": color}
    if slice_:
        f["slice"] = slice_
    if not raycast:
        f["raycastTarget"] = False
    return {"type": "Image", "fields": f}


def obj(name, comps=None, children=None, active=True, transform=None):
    o = {"name": name}
    if transform:
        o["transform"] = transform
    if not active:
        o["active"] = False
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def label(name, text, ax, ay, x, y, w, h, size=24, color=WHITE, align=4):
    return obj(name, [rect(ax, ay, x, y, w, h),
                      {"type": "TextLabel", "fields": {"text": text, "fontSize": size, "alignment": align, "color": color}}])


def button(name, text, ax, ay, x, y, bindings, w=200, h=72, color=ACCENT, text_color=PANEL_SOLID, size=24,
           active=True, children=None):
    return obj(name, [rect(ax, ay, x, y, w, h), base(color, 20), {"type": "Button", "fields": {"onClick": bindings}}],
               [label("Label", text, 0.5, 0.5, 0, 0, w - 16, h, size, text_color)] + (children or []), active)


def icon_button(name, glyph, ax, ay, x, y, bindings, size=96, active=True):
    return obj(name, [rect(ax, ay, x, y, size, size), base(PANEL, 0), {"type": "Button", "fields": {"onClick": bindings}}],
               [obj("Icon", [rect(0.5, 0.5, 0, 0, size * 0.56, size * 0.56), image("ui/" + glyph)])], active)


def lock_glyph(name, x, y, s, color=WHITE):
    """A padlock from the theme's disc: a ring for the shackle, a rounded body, a keyhole."""
    return obj(name, [rect(0.5, 0.5, x, y, s, s)], [
        obj("Shackle", [rect(0.5, 0.5, 0, s * 0.14, s * 0.56, s * 0.6), image("ui/round", color)]),
        obj("ShackleHole", [rect(0.5, 0.5, 0, s * 0.14, s * 0.34, s * 0.4), image("ui/round", PANEL_SOLID)]),
        obj("Body", [rect(0.5, 0.5, 0, -s * 0.16, s * 0.8, s * 0.5), base(color, s * 0.1, False)]),
        obj("Keyhole", [rect(0.5, 0.5, 0, -s * 0.14, s * 0.14, s * 0.14), image("ui/round", PANEL_SOLID)]),
    ])


def dialog(name, title, body, buttons, box=(680, 360)):
    """A screen-wide shade (it takes every touch) with a centred panel."""
    return obj(name, [stretch(), {"type": "Image", "fields": {"color": SHADE}}], [
        obj("Box", [rect(0.5, 0.5, 0, 0, box[0], box[1]), base(PANEL_SOLID, 28)]),
        label("Title", title, 0.5, 0.5, 0, box[1] / 2 - 70, box[0] - 60, 60, 36),
        label("Body", body, 0.5, 0.5, 0, 10, box[0] - 60, 80, 24, DISABLED),
    ] + buttons, active=False)


def audio(name, clip, loop=False, on_enable=False):
    return obj(name, [{"type": "AudioSource", "fields": {"clip": clip, "loop": loop, "playOnEnable": on_enable}}])


def model(name, path, pos=(0, 0, 0), rot=(0, 0, 0), scale=None, children=None, extra=None):
    t = {"position": list(pos), "rotation": list(rot)}
    if scale:
        t["scale"] = list(scale)
    return obj(name, [{"type": "Model", "fields": {"path": path}}] + (extra or []), children, transform=t)


def primitive(name, shape, material, pos, scale, rot=(0, 0, 0)):
    return obj(name, [{"type": "MeshRenderer", "fields": {"shape": shape, "materials": [{"name": material}]}}],
               transform={"position": list(pos), "rotation": list(rot), "scale": list(scale)})


def write(path, doc):
    with open(os.path.join(ROOT, path), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------- the garage

BUS_LENGTH = [10.5, 12.0, 9.5, 12.8, 13.0]
BUS_HEIGHT = [3.26, 3.36, 3.16, 3.66, 3.86]
PRICES = [500, 1500, 3000, 5000]
STAND_TOP = 0.3    # the display stand's top, where the buses stand
SPIN = 0.04        # turns per second: a slow showroom turn
G = "BusSelectionScriptNew"
GS = "GarageScript"


def look_point(n):
    return (round(0.6 + 0.12 * BUS_LENGTH[n], 2), round(0.5 * BUS_HEIGHT[n] + STAND_TOP, 2), -1.0)


def garage_set():
    objs = []
    objs.append(obj("Materials", [{"type": "MaterialLibrary", "fields": {"materials": [
        {"name": "SkyDay", "shader": "sky", "color": [1, 1, 1], "floats": [{"name": "_Rotation", "value": 0}]},
        {"name": "StandBase", "color": "#4A4E57"},
        {"name": "StandTop", "color": "#7C8DA6"},
        {"name": "StandRing", "color": "#F2B91E", "emissionColor": [0.35, 0.25, 0.03, 1]},
        {"name": "Lawn", "color": "#7DBA5A"},
    ]}}]))
    objs.append(obj("Sky", [{"type": "Sky", "fields": {"material": {"name": "SkyDay"}, "ambientColor": "#9CC8EE",
                                                      "ambientIntensity": 0.35}}]))
    objs.append(obj("Sun", [{"type": "Light", "fields": {"color": "#FFF3DD", "intensity": 1.0, "shadows": True}}],
                    transform={"rotation": [50, -35, 0]}))
    # The camera stands in front of the stand and turns to each bus's point.
    cam = (-3.9, 3.0, -13.1)
    look = look_point(0)
    d = [look[k] - cam[k] for k in range(3)]
    yaw = math.degrees(math.atan2(d[0], d[2]))
    pitch = math.degrees(math.atan2(-d[1], math.hypot(d[0], d[2])))
    objs.append(obj("Main Camera", [{"type": "Camera", "fields": {"fieldOfView": 50, "farClip": 600}},
                                    {"type": "SmoothLookAt", "fields": {"target": "LookPoints/Bus1", "damping": 3}}],
                    transform={"position": list(cam), "rotation": [round(pitch, 2), round(yaw, 2), 0]}))
    objs[-1]["tag"] = "MainCamera"

    # The plaza and the lawn round it.
    setpieces = [model("Plaza", "models/block_plaza.glb"),
                 primitive("Lawn", 4, "Lawn", (0, -0.02, 0), (20, 1, 20))]
    for i, (x, z) in enumerate([(-36, 0), (36, 0), (-36, 36), (0, 36), (36, 36)]):
        setpieces.append(model("Park%d" % (i + 1), "models/block_park.glb", (x, 0, z)))
    # The display stand: a dark plinth with a lit accent ring.
    setpieces.append(primitive("StandBase", 2, "StandBase", (0, 0.1, 0), (17, 0.2, 17)))
    setpieces.append(primitive("StandRing", 2, "StandRing", (0, 0.12, 0), (17.08, 0.05, 17.08)))
    setpieces.append(primitive("StandTop", 2, "StandTop", (0, 0.25, 0), (15.6, 0.1, 15.6)))
    # Town houses behind, facing the stand (their fronts face -z).
    for name, path, x, z, yaw in [("HouseA", "models/building_b_6f.glb", -24, 30, 0),
                                  ("HouseB", "models/building_e_3f.glb", -6, 28, 0),
                                  ("HouseC", "models/building_c_8f.glb", 12, 31, 0),
                                  ("HouseD", "models/building_a_4f.glb", 30, 27, 0),
                                  ("HouseE", "models/building_d_2f.glb", -38, 14, 90),
                                  ("HouseF", "models/hotel.glb", 44, 12, -90)]:
        setpieces.append(model(name, path, (x, 0, z), (0, yaw, 0)))
    # Trees, lamps and planters round the stand.
    for i, (x, z) in enumerate([(-14, 14), (14, 15), (-20, 2), (21, 4), (-2, 19), (26, 20), (-30, 22)]):
        setpieces.append(model("Tree%d" % (i + 1), "models/tree.glb", (x, 0, z), (0, 37 * i, 0)))
    for i, (x, z) in enumerate([(-10.5, -6), (10.5, -6), (-10.5, 8), (10.5, 8)]):
        setpieces.append(model("Lamp%d" % (i + 1), "models/lamp_post.glb", (x, 0, z), (0, 90 if x < 0 else -90, 0)))
    for i, (x, z) in enumerate([(-12.5, 1), (12.5, 1), (-11, 12), (11, 12)]):
        setpieces.append(model("Planter%d" % (i + 1), "models/planter.glb", (x, 0, z)))
    for i, (x, z, yaw) in enumerate([(-6, 11, 0), (6, 11, 0)]):
        setpieces.append(model("Bench%d" % (i + 1), "models/bench.glb", (x, 0, z), (0, yaw, 0)))
    setpieces.append(model("Kiosk", "models/kiosk.glb", (16, 0, -4), (0, -60, 0)))
    objs.append(obj("Showroom", children=setpieces))

    # The display spot and the camera's point for each bus (a little right of
    # the bus, so the bus sits left of the buttons; higher for taller buses).
    objs.append(obj("DisplaySpot", transform={"position": [0, STAND_TOP, 0]}))
    objs.append(obj("LookPoints", children=[
        obj("Bus%d" % (n + 1), transform={"position": list(look_point(n))}) for n in range(5)]))

    # Bus5 ... Bus9 hold buses 1 ... 5: turntables whose z axis points up,
    # each carrying its bus turned back upright, with a soft shadow.
    stands = []
    for n in range(5):
        bus = model("Bus", "models/bus%d.glb" % (n + 1), rot=(90, 0, 0),
                    extra=[{"type": "BlobShadow", "fields": {"size": [2.55, BUS_LENGTH[n]], "offset": [0, 0.03, 0]}}])
        stands.append(obj("Bus%d" % (n + 5), [{"type": "BusRotation", "fields": {"speed": SPIN}}], [bus],
                          active=(n == 0), transform={"position": [0, STAND_TOP, 0], "rotation": [-90, 0, 150]}))
    objs.append(obj("Buses", children=stands))
    objs.append(audio("buttonclick", "buttonclick"))
    objs.append(audio("Music", "menu_music", True, True))
    return objs


def garage_canvas():
    P = "Canvas/"
    buy = [bind(GS, G, "BuyButtonClicked")]
    cash = obj("Cash", [rect(1, 1, -E - 170, -E - 36, 340, 72), base(PANEL, 24)], [
        label("Caption", "CASH", 0, 0.5, 70, 0, 110, 60, 22, DISABLED),
        obj("Value", [rect(1, 0.5, -64, 0, 190, 60, pivot=(1, 0.5)),
                      {"type": "TextLabel", "fields": {"text": " 0", "fontSize": 36, "alignment": 5, "color": WHITE}}]),
        label("Currency", "$", 1, 0.5, -36, 0, 40, 60, 36, ACCENT),
    ])
    video = button("Video", "WATCH VIDEO  +500 $", 1, 1, -E - 170, -E - 72 - 16 - 36, [bind(GS, G, "VideoButtonClicked")],
                   w=340, h=72, color=SUCCESS, text_color=WHITE)
    back = icon_button("Back", "left", 0, 1, E + 48, -E - 48, [bind(GS, G, "BackButtonClicked")])
    title = obj("Title", [rect(0, 1, E + 96 + 24, -E - 48, 520, 72, pivot=(0, 0.5)),
                          {"type": "TextLabel", "fields": {"text": "Choose your bus", "fontSize": 36, "alignment": 3,
                                                           "color": WHITE}}])
    left = icon_button("LeftArrow", "left", 0, 0.5, E + 60, 0, [bind(GS, G, "LeftButtonClicked")], 120, active=False)
    right = icon_button("RightArrow", "right", 1, 0.5, -E - 60, 0, [bind(GS, G, "RightButtonClicked")], 120)
    row = B + E + 44
    locked = obj("Locked", [rect(0, 0, E + 170, row, 340, 88), base(PANEL, 24)], [
        lock_glyph("LockIcon", -120, 0, 60, ACCENT),
        obj("Price", [rect(0.5, 0.5, 30, 0, 230, 64),
                      {"type": "TextLabel", "fields": {"text": "", "fontSize": 36, "alignment": 4, "color": WHITE}}]),
    ], active=False)
    buybutton = button("BuyButton", "BUY", 1, 0, -E - 260 - 16 - 110, row, buy, w=220, h=88, size=36,
                       color=SUCCESS, text_color=WHITE, active=False)
    select = button("Select", "SELECT", 1, 0, -E - 130, row, [bind(GS, G, "SelectButtonClicked")], w=260, h=88, size=36)
    buy_dialog = dialog("BuyDialog", "Buy this bus?", "Its price comes off your cash.", [
        button("Yes", "YES", 0.5, 0.5, -120, -100, [bind(GS, G, "YesButtonClickedBuyDialog")]),
        button("No", "NO", 0.5, 0.5, 120, -100, [bind(GS, G, "NoButtonClickedBuyDialog")], color=DISABLED),
    ])
    cash_dialog = dialog("NotEnoughCashDialog", "Not enough cash", "Watch a video to earn 500 $.", [
        button("Ok", "OK", 0.5, 0.5, 0, -100, [bind(GS, G, "OkButtonNotEnoughCash")]),
    ])
    loading = obj("Loading", [stretch(), {"type": "Image", "enabled": False, "fields": {"sprite": "menus/loading"}}])
    canvas = obj("Canvas", [stretch()], [title, back, cash, video, left, right, locked, buybutton, select,
                                         buy_dialog, cash_dialog, loading])
    canvas["layer"] = 5
    script = obj(GS, [{"type": G, "fields": {
        "cashText": P + "Cash/Value", "BuyButton": P + "BuyButton", "Locked": P + "Locked", "busPrices": PRICES,
        "BusPriceText": P + "Locked/Price", "BuyDialog": P + "BuyDialog", "NotEnoughCashDialog": P + "NotEnoughCashDialog",
        "leftButton": P + "LeftArrow", "rightButton": P + "RightArrow",
        "Bus5": "Buses/Bus5", "Bus6": "Buses/Bus6", "Bus7": "Buses/Bus7", "Bus8": "Buses/Bus8", "Bus9": "Buses/Bus9",
        "ballpos": "DisplaySpot", "ballTarget": ["LookPoints/Bus%d" % n for n in range(1, 6)]}}])
    return [canvas, script]


# ---------------------------------------------------------- the level selection

L = "LevelSelectionScript"
LS = "LevelSelect"
CELL_W, CELL_H, GAP = 200, 200, 28


def cell_pos(i):
    col, row = i % 5, i // 5
    x = (col - 2) * (CELL_W + GAP)
    y = 80 - row * (CELL_H + GAP) + (CELL_H + GAP) / 2 - 40
    return x, y


def star_row(name, color, active):
    return obj(name, [rect(0.5, 0.5, 0, -58, 168, 48)], [
        obj("Star%d" % (k + 1), [rect(0.5, 0.5, (k - 1) * 52, 0, 46, 46), image("ui/star", color)], active=active)
        for k in range(3)])


def level_selection():
    objs = [obj("Materials", [{"type": "MaterialLibrary", "fields": {"materials": [
        {"name": "SkyDay", "shader": "sky", "color": [1, 1, 1], "floats": [{"name": "_Rotation", "value": 0}]}]}}]),
            obj("Sky", [{"type": "Sky", "fields": {"material": {"name": "SkyDay"}, "ambientColor": "#9CC8EE",
                                                  "ambientIntensity": 0.35}}]),
            obj("Main Camera", [{"type": "Camera", "fields": {"fieldOfView": 60}}],
                transform={"position": [0, 2, 0], "rotation": [-18, 0, 0]})]
    objs[-1]["tag"] = "MainCamera"
    cells = []
    for i in range(10):
        x, y = cell_pos(i)
        cells.append(obj("Level%d" % (i + 1), [rect(0.5, 0.5, x, y, CELL_W, CELL_H), base(PANEL, 28),
                                               {"type": "Button", "fields": {"onClick": [bind(LS, L, "LevelButtonClicked", i)]}}], [
            label("Number", str(i + 1), 0.5, 0.5, 0, 22, CELL_W, 90, 56),
            star_row("Slots", [1, 1, 1, 0.18], True),
            star_row("Stars", ACCENT, False),
        ]))
    locks = []
    for i in range(10):
        x, y = cell_pos(i)
        locks.append(obj("Lock%d" % (i + 1), [rect(0.5, 0.5, x, y, CELL_W, CELL_H), base([0.07, 0.1, 0.14, 0.97], 28)], [
            lock_glyph("Icon", 0, 8, 84, WHITE),
            label("Caption", "LOCKED", 0.5, 0.5, 0, -66, CELL_W, 40, 22, DISABLED)]))
    panel = obj("LoadingPanel", [stretch(), {"type": "Image", "fields": {"color": PANEL_SOLID}}], [
        label("Title", "Loading…", 0.5, 0.5, 0, 80, 600, 80, 56),
        label("Hint", "Roll the ball past every hazard to the finish.", 0.5, 0.5, 0, 10, 900, 50, 24, DISABLED),
        obj("ProgressBar", [rect(0.5, 0.5, 0, -80, 720, 48), base([0.05, 0.07, 0.1, 1], 20),
                            {"type": "Slider", "fields": {"interactable": False, "value": 0}}]),
    ], active=False)
    canvas = obj("Canvas", [stretch()], [
        obj("Backdrop", [stretch(), {"type": "Image", "fields": {"color": [0.118, 0.165, 0.227, 0.55], "raycastTarget": False}}]),
        label("Title", "Choose a track", 0.5, 1, 0, -E - 48, 600, 72, 36),
        icon_button("Back", "left", 0, 1, E + 48, -E - 48, [bind(LS, L, "BackButtonClicked")]),
        obj("Grid", [stretch()], cells),
        obj("Locks", [stretch()], locks),
        panel])
    canvas["layer"] = 5
    objs.append(canvas)
    objs.append(obj(LS, [{"type": L, "fields": {
        "locks": [None] * 10,
        "Stars": ["Canvas/Grid/Level%d/Stars" % (i + 1) for i in range(10)],
        "buttondisabled": ["Canvas/Back", "Canvas/Grid", "Canvas/Locks", "Canvas/Title"],
        "loadingscreenscript": {"object": "LoadingScreen", "type": "LoadingScreen"}}}]))
    objs.append(obj("LoadingScreen", [{"type": "LoadingScreen", "fields": {
        "LoadingScreenObj": "Canvas/LoadingPanel", "slider": "Canvas/LoadingPanel/ProgressBar"}}]))
    objs.append(audio("buttonclick", "buttonclick"))
    objs.append(audio("Music", "menu_music", True, True))
    return objs


# ------------------------------------------------------ the "Loading" picture

def loading_picture(w=640, h=360):
    """Panel colour with a soft vignette, LOADING in white block letters, an
    accent bar beneath and a small bus silhouette: drawn from signed
    distances so every edge is smooth; byte-stable."""
    import numpy as np
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    xs = (xs + 0.5 - w / 2) / (h / 2)
    ys = (h / 2 - ys - 0.5) / (h / 2)
    px = 2.0 / h

    def seg(ax, ay, bx, by, r):
        dx, dy = bx - ax, by - ay
        t = np.clip(((xs - ax) * dx + (ys - ay) * dy) / (dx * dx + dy * dy), 0, 1)
        return np.hypot(xs - ax - t * dx, ys - ay - t * dy) - r

    def arc(cx, cy, rad, r, a0, a1):
        ang = np.arctan2(ys - cy, xs - cx)
        d = np.abs(np.hypot(xs - cx, ys - cy) - rad) - r
        inside = ((ang - a0) % (2 * math.pi)) <= ((a1 - a0) % (2 * math.pi))
        e0 = np.hypot(xs - cx - rad * math.cos(a0), ys - cy - rad * math.sin(a0)) - r
        e1 = np.hypot(xs - cx - rad * math.cos(a1), ys - cy - rad * math.sin(a1)) - r
        return np.where(inside, d, np.minimum(e0, e1))

    def box(x0, y0, x1, y1, r=0.0):
        qx = np.abs(xs - (x0 + x1) / 2) - ((x1 - x0) / 2 - r)
        qy = np.abs(ys - (y0 + y1) / 2) - ((y1 - y0) / 2 - r)
        return np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - r

    t = 0.035          # stroke half width
    lh, lw = 0.16, 0.2  # letter half height, width
    y0, y1 = 0.02 - lh, 0.02 + lh
    letters = []
    x = -7 * 0.27 / 2 * 1.0 - 0.02
    for ch in "LOADING":
        a, b = x, x + lw
        m = (a + b) / 2
        if ch == "L":
            d = np.minimum(seg(a, y1, a, y0, t), seg(a, y0, b, y0, t))
        elif ch == "O":
            d = np.abs(box(a, y0, b, y1, lw / 2)) - t
        elif ch == "A":
            d = np.minimum(np.minimum(seg(a, y0, m, y1, t), seg(m, y1, b, y0, t)), seg(a + lw * 0.25, y0 + lh * 0.6, b - lw * 0.25, y0 + lh * 0.6, t))
        elif ch == "D":
            d = np.minimum(seg(a, y0, a, y1, t), np.minimum(np.minimum(seg(a, y1, m - 0.01, y1, t), seg(a, y0, m - 0.01, y0, t)),
                                                            arc(m - 0.01, (y0 + y1) / 2, lh, t, -math.pi / 2, math.pi / 2)))
        elif ch == "I":
            d = seg(m, y0, m, y1, t)
            a, b = m - 0.06, m + 0.06
        elif ch == "N":
            d = np.minimum(np.minimum(seg(a, y0, a, y1, t), seg(a, y1, b, y0, t)), seg(b, y0, b, y1, t))
        else:  # G
            c = (y0 + y1) / 2
            d = np.minimum(arc(m, c, lh * 0.98, t, math.radians(35), math.radians(330)),
                           np.minimum(seg(m + 0.01, c - 0.01, b, c - 0.01, t), seg(b, c - 0.01, b, y0 + 0.06, t)))
        letters.append(d)
        x = b + 0.075
    text = letters[0]
    for d in letters[1:]:
        text = np.minimum(text, d)
    bar = box(-0.9, -0.34, 0.9, -0.3, 0.02)
    # A bus seen side on, above the letters.
    bus = box(-0.32, 0.3, 0.32, 0.52, 0.05)
    windows = box(-0.26, 0.4, 0.2, 0.48, 0.015)
    door = box(0.22, 0.33, 0.28, 0.48, 0.01)
    wheels = np.minimum(np.hypot(xs + 0.18, ys - 0.3) - 0.06, np.hypot(xs - 0.18, ys - 0.3) - 0.06)

    def cover(d):
        return np.clip(0.5 - d / px, 0, 1)

    bg = np.array([0x1E, 0x2A, 0x3A], np.float64) / 255
    vign = 1.0 - 0.35 * np.clip((xs * xs * 0.25 + ys * ys) - 0.2, 0, 1)
    col = bg[None, None, :] * vign[:, :, None]
    white = np.array([1.0, 1.0, 1.0])
    accent = np.array(ACCENT[:3])
    dark = np.array([0x28, 0x3A, 0x5C]) / 255
    for d, c in [(bar, accent), (bus, accent), (windows, dark), (door, dark), (wheels, np.array([0.13, 0.14, 0.16])),
                 (text, white)]:
        a = cover(d)[:, :, None]
        col = col * (1 - a) + c[None, None, :] * a
    rgba = np.concatenate([np.clip(col * 255 + 0.5, 0, 255), np.full((h, w, 1), 255.0)], axis=2).astype(np.uint8)
    raw = b"".join(b"\x00" + rgba[y].tobytes() for y in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    out = os.path.join(ROOT, "content/textures/menus/loading.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    write("content/scenes/bus_selection.json", {"scene": "BusSelection", "objects": garage_set() + garage_canvas()})
    write("content/scenes/level_selection.json", {"scene": "LevelSelection", "objects": level_selection()})
    loading_picture()
