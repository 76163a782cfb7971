#!/usr/bin/python3
"""Writes the front end's scenes: content/scenes/splash.json ("Splash"),
main_menu_1.json ("MainMenu 1"), main_menu.json ("MainMenu": the game modes and
the bus routes) and environment_selection.json ("Environment Selection").

Each stands on a street of the city kit with a bus at the kerb under the sky;
the screens are drawn in the UI theme (docs/ui.md) on the 1280 x 720 reference
canvas, text never under 20 reference pixels, every control 24 px or more from
the edges and above the 50 px banner strip. Run it again after changing it:

    /usr/bin/python3 tools/content/menu_scenes.py
    /usr/bin/python3 tools/content/menu_scenes.py --slides DIR   # the slideshow's stagings (menu_slides.sh)
"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")

PANEL = [0.118, 0.165, 0.227, 0.85]   # #1E2A3A at 85 %
PANEL_SOLID = [0.118, 0.165, 0.227, 1]
ACCENT = [0.949, 0.725, 0.118, 1]     # #F2B91E
WHITE = [1, 1, 1, 1]
DISABLED = [0.541, 0.58, 0.639, 1]    # #8A94A3
SHADE = [0, 0, 0, 0.55]
SOFT = [1, 1, 1, 0.16]                # a second-rank button on a panel
E, B = 24, 50 + 24  # edge margin; bottom margin above the banner strip


# ---- UI helpers ---------------------------------------------------------------------------------

def rect(ax, ay, x, y, w, h, pivot=(0.5, 0.5)):
    return {"type": "UiRect", "fields": {"anchorMin": [ax, ay], "anchorMax": [ax, ay], "pivot": list(pivot),
                                          "anchoredPosition": [x, y], "sizeDelta": [w, h]}}


def stretch(l=0, b=0, r=0, t=0):
    return {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                          "anchoredPosition": [(l - r) / 2, (b - t) / 2], "sizeDelta": [-(l + r), -(b + t)]}}


def base(color=PANEL, slice_=24):
    f = {"sprite": "ui/round", "color": color}
    if slice_:
        f["slice"] = slice_
    return {"type": "Image", "fields": f}


def image(sprite, color=WHITE, raycast=False):
    f = {"sprite": sprite, "color": color}
    if not raycast:
        f["raycastTarget"] = False
    return {"type": "Image", "fields": f}


def label(name, text, ax, ay, x, y, w, h, size=24, align=4, color=WHITE, active=True, comps=None):
    o = {"name": name, "components": [rect(ax, ay, x, y, w, h)] + (comps or []) +
         [{"type": "TextLabel", "fields": {"text": text, "fontSize": size, "alignment": align, "color": color}}]}
    if not active:
        o["active"] = False
    return o


def bind(target, typ, op, arg=None):
    b = {"target": target, "type": typ, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


CLICK = bind("buttonclick", "AudioSource", "Play")


def button(name, text, ax, ay, x, y, bindings, w=200, h=72, color=ACCENT, text_color=PANEL_SOLID, size=24,
           children=None, extra=None):
    return {"name": name, "components": [rect(ax, ay, x, y, w, h), base(color, 20)] + (extra or []) +
            [{"type": "Button", "fields": {"onClick": bindings}}],
            "children": [label("Label", text, 0.5, 0.5, 0, 0, w - 16, h, size, color=text_color)] + (children or [])}


def icon_button(name, glyph, ax, ay, x, y, bindings, size=96, extra=None):
    return {"name": name, "components": [rect(ax, ay, x, y, size, size), base(PANEL, 0)] + (extra or []) +
            [{"type": "Button", "fields": {"onClick": bindings}}],
            "children": [{"name": "Icon", "components": [rect(0.5, 0.5, 0, 0, size * 0.56, size * 0.56),
                                                          image("ui/" + glyph)]}]}


def dialog(name, title, body, buttons, box=(640, 380), extra=None):
    """A screen-wide shade that takes every touch, a centred panel, its title, body and buttons."""
    kids = [{"name": "Box", "components": [rect(0.5, 0.5, 0, 0, box[0], box[1]), base(PANEL_SOLID, 28)]},
            label("Title", title, 0.5, 0.5, 0, box[1] / 2 - 64, box[0] - 48, 60, 36)]
    if body:
        kids.append(label("Body", body, 0.5, 0.5, 0, 24, box[0] - 80, 100, 24))
    return {"name": name, "components": [stretch(), {"type": "Image", "fields": {"color": SHADE}}],
            "children": kids + (extra or []) + buttons}


def audio(name, clip, loop=False, on_enable=False, volume=1.0):
    f = {"clip": clip, "loop": loop, "playOnEnable": on_enable}
    if volume != 1.0:
        f["volume"] = volume
    return {"name": name, "components": [{"type": "AudioSource", "fields": f}]}


def canvas(children):
    return {"name": "Canvas", "layer": 5, "components": [stretch()], "children": children}


# ---- the street -----------------------------------------------------------------------------------

def place(prefab, name, pos, yaw=0):
    return {"prefab": "prefabs/city/%s.json" % prefab, "name": name,
            "transform": {"position": list(pos), "rotation": [0, yaw, 0]}}


def model(name, path, pos, yaw=0, children=None):
    o = {"name": name, "transform": {"position": list(pos), "rotation": [0, yaw, 0]},
         "components": [{"type": "Model", "fields": {"path": path}}]}
    if children:
        o["children"] = children
    return o


def building_x(depth, side):
    return side * (6.5 + depth / 2)


def street(bus="models/bus1.glb", bus_pos=(1.75, -0.15, 8), bus_yaw=0, extra_bus=True):
    """A straight avenue along +Z with a crossing, blocks on both sides, trees,
    lamps, a shelter at the kerb and the bus in the right-hand lane."""
    objs = [{"name": "Sun", "transform": {"rotation": [42, 155, 0]},
             "components": [{"type": "Light", "fields": {"intensity": 1.0, "color": "#FFF3DD"}}]},
            {"name": "Sky", "components": [{"type": "Sky", "fields": {"ambientColor": "#9CC8EE", "ambientIntensity": 0.35}}]}]
    road = [place("road_bus_bay", "BusBay", (0, 0, -54))]
    kinds = ["road_crossing", "road_straight", "road_junction_x", "road_straight", "road_straight", "road_straight"]
    for i, k in enumerate(kinds):
        road.append(place(k, "Road%d" % i, (0, 0, 36 * i)))
    for i in range(1, 4):  # the cross street at the junction
        road.append(place("road_straight", "CrossE%d" % i, (36 * i, 0, 72), 90))
        road.append(place("road_straight", "CrossW%d" % i, (-36 * i, 0, 72), 90))
    # Buildings: (prefab, width, depth) laid along each side with small gaps,
    # the junction's corners left open.
    right = [("building_b_6f", 15, 11), ("building_a_4f", 12, 10), ("building_e_3f", 12, 10), ("building_c_8f", 18, 11),
             ("building_d_2f", 9, 9), ("building_b_6f", 15, 11), ("building_a_4f", 12, 10)]
    left = [("building_c_8f", 18, 11), ("building_e_3f", 12, 10), ("building_a_4f", 12, 10), ("building_d_2f", 9, 9),
            ("hotel", 21, 10), ("building_a_4f", 12, 10), ("building_b_6f", 15, 11)]
    blocks = []
    for side, row, yaw in ((1, right, 90), (-1, left, -90)):
        z, j = -70.0, 0
        while z < 190:
            p, w, d = row[j % len(row)]
            if z + w > 52 and z < 92:  # the junction
                z = 92
            dx = 13 if p == "hotel" else building_x(d, 1)
            blocks.append(place(p, "%s%d" % ("East" if side > 0 else "West", j), (side * dx, 0, z + w / 2), yaw))
            z += w + 3
            j += 1
    props = []
    for k in range(-3, 6):
        z = -60 + 25 * k / 1.0
        if 54 < z < 90:
            continue
        if not -66 < z < -42:  # the bay's pavement is the stop's
            props.append(place("lamp_post", "LampE%d" % (k + 3), (4.3, 0, z), -90))
        if not -66 < z + 12 < -42:
            props.append(place("tree", "TreeE%d" % (k + 3), (5.6, 0, z + 12)))
        props.append(place("lamp_post", "LampW%d" % (k + 3), (-4.3, 0, z + 12), 90))
        props.append(place("tree", "TreeW%d" % (k + 3), (-5.6, 0, z)))
    props += [place("bench", "Bench", (5.4, 0, 2), -90), place("litter_bin", "Bin", (5.2, 0, -2), 0),
              place("hydrant", "Hydrant", (4.2, 0, 20), 0), place("planter", "Planter", (-5, 0, 26), 0),
              place("kiosk", "Kiosk", (-8.5, 0, 36), 90)]
    objs.append({"name": "City", "children": road + blocks + props})
    vehicles = [model("Bus", bus, bus_pos, bus_yaw)]
    if extra_bus:
        vehicles += [model("Taxi", "models/car_taxi.glb", (-1.75, -0.15, -8), 180),
                     model("Sedan", "models/car_sedan.glb", (1.75, -0.15, 44), 0),
                     model("Hatchback", "models/car_hatchback.glb", (-1.75, -0.15, -26), 180),
                     model("Passenger", "models/person_woman.glb", (4.6, 0, 9), -90),
                     model("Passenger2", "models/person_man.glb", (5.0, 0, 11.5), 200)]
    objs.append({"name": "Traffic", "children": vehicles})
    return objs


def camera(pos, look_at, fov=55):
    dx, dy, dz = (look_at[i] - pos[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return {"name": "Main Camera", "tag": "MainCamera",
            "transform": {"position": list(pos), "rotation": [round(pitch, 2), round(yaw, 2), 0]},
            "components": [{"type": "Camera", "fields": {"fieldOfView": fov, "farClip": 900}}]}


def write(name, file, objs, out_dir=None):
    path = os.path.join(out_dir or os.path.join(ROOT, "content", "scenes"), file)
    with open(path, "w") as f:
        json.dump({"scene": name, "objects": objs}, f, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(path))


# ---- Splash ---------------------------------------------------------------------------------------

SPLASH_SECONDS = 3.2


def splash():
    objs = [camera((-2.4, 1.5, 25.5), (-5.2, 3.2, 1.5), 50)] + street(bus_pos=(1.75, -0.15, -30))
    # The bus pulls up to the stop while the badge pops in.
    objs[-1]["children"][0]["components"].append({"type": "Animator", "fields": {"clips": [
        {"name": "arrive", "tracks": [{"path": "", "property": "position",
                                        "keys": [[0, 1.75, -0.15, -40], [1.8, 1.75, -0.15, 3.5], [2.3, 1.75, -0.15, 6.5]]}]}]}})
    C = "Canvas"
    intro = {"name": "intro", "length": SPLASH_SECONDS, "tracks": [
        {"path": "Logo/Badge", "property": "scale", "keys": [[0, 0.01, 0.01, 1], [0.3, 0.01, 0.01, 1], [0.75, 1.12, 1.12, 1], [0.95, 1, 1, 1]]},
        {"path": "Logo/Badge", "property": "rotation", "keys": [[0, 0, 0, -40], [0.3, 0, 0, -40], [0.95, 0, 0, 0]]},
        {"path": "Logo/Title", "property": "scale", "keys": [[0, 0.01, 0.01, 1], [0.7, 0.01, 0.01, 1], [1.05, 1.08, 1.08, 1], [1.25, 1, 1, 1]]},
        {"path": "Logo/Tagline", "property": "active", "keys": [[0, 0], [1.3, 1]]},
        {"path": "Progress/Fill", "property": "fill", "keys": [[0, 0], [SPLASH_SECONDS, 1]]},
        {"path": "Hint", "property": "active", "keys": [[0, 0], [0.6, 1]]}],
        "onEnd": [{"op": "next"}]}
    ui = canvas([
        {"name": "Vignette", "components": [stretch(), {"type": "Image", "fields": {"color": [0.05, 0.08, 0.12, 0.15], "raycastTarget": False}}]},
        {"name": "Logo", "components": [rect(0.5, 0.5, 0, 60, 800, 420)], "children": [
            {"name": "Badge", "components": [rect(0.5, 0.5, 0, 80, 220, 220), image("menu/logo_badge")]},
            {"name": "Card", "components": [rect(0.5, 0.5, 0, -112, 500, 170), base(PANEL, 28)]},
            label("Title", "Skarrowdelve", 0.5, 0.5, 0, -80, 600, 90, 72),
            label("Tagline", "City bus driver", 0.5, 0.5, 0, -150, 600, 50, 36, color=ACCENT)]},
        {"name": "Progress", "components": [rect(0.5, 0, 0, B + 70, 420, 14), base([1, 1, 1, 0.2], 7)], "children": [
            {"name": "Fill", "components": [stretch(), {"type": "Image", "fields": {
                "sprite": "ui/round", "color": ACCENT, "filled": True, "fillMethod": 0, "fillAmount": 0, "raycastTarget": False}}]}]},
        label("Hint", "Tap to skip", 0.5, 0, 0, B + 20, 400, 40, 24, color=[1, 1, 1, 0.8]),
        # Last in scene order: a tap anywhere lands here and goes straight on.
        {"name": "TapToSkip", "components": [stretch(), {"type": "Image", "fields": {"color": [0, 0, 0, 0]}},
                                              {"type": "Button", "fields": {"onClick": [bind(C, "logo", "next")]}}]}])
    ui["components"] += [{"type": "logo"}, {"type": "Animator", "fields": {"clips": [intro]}}]
    objs.append(ui)
    write("Splash", "splash.json", objs)


# ---- MainMenu 1 -----------------------------------------------------------------------------------

SLIDES = [("menu/slide1", "Drive the city's bus routes"),
          ("menu/slide2", "Roll the ball through ten sky tracks"),
          ("menu/slide3", "Pick up passengers at every stop"),
          ("menu/slide4", "Park it for the hotel valet")]


def main_menu_1():
    M = "MainMenuScript"
    # The slideshow is the backdrop: nothing of the world would show through it.
    cam = camera((0, 2, 0), (0, 2, 10), 50)
    cam["components"][0]["fields"].update({"clear": 1, "clearColor": "#1E2A3A", "farClip": 10})
    objs = [cam]
    objs.append(audio("buttonclick", "buttonclick"))
    objs.append(audio("MenuMusic", "menu_music", True, True, 0.6))
    slides = []
    for i, (sprite, caption) in enumerate(SLIDES):
        slides.append({"name": "img%d" % (i + 1), "active": False, "components": [stretch(), image(sprite)], "children": [
            label("Caption", caption, 1, 0, -E - 300, B + 34, 560, 60, 24,
                  comps=[base(PANEL, 24)])]})
    mb = "Canvas/MainMenuButtons"
    col_x = E + 200
    buttons = {"name": "MainMenuButtons", "components": [stretch()], "children": [
        button("Play", "Play", 0, 1, col_x, -330, [bind(M, "MainMenuScriptNew", "PlayButtonClicked")], w=400, h=88, size=36),
        button("BusRoutes", "Bus routes", 0, 1, col_x, -430, [CLICK, bind(mb + "/BusRoutes", "SceneLink", "Open")],
               w=400, h=80, color=SOFT, text_color=WHITE, size=24,
               extra=[{"type": "SceneLink", "fields": {"scene": "MainMenu"}}]),
        button("MoreApps", "More apps", 0, 1, col_x - 103, -526, [bind(M, "MainMenuScriptNew", "MoreAppsButtonClicked")],
               w=194, h=72, color=SOFT, text_color=WHITE),
        button("Quit", "Quit", 0, 1, col_x + 103, -526, [bind(M, "MainMenuScriptNew", "QuitButtonClicked")],
               w=194, h=72, color=SOFT, text_color=WHITE)]}
    stars = {"name": "Stars", "components": [rect(0.5, 0.5, 0, -30, 400, 60)], "children": [
        {"name": "Star%d" % (i + 1), "components": [rect(0.5, 0.5, (i - 2) * 64, 0, 52, 52), image("ui/star", ACCENT)]}
        for i in range(5)]}
    rate = dialog("RateUsDialog", "Enjoying Skarrowdelve?", "Give us five stars in the store: it helps a lot!", [
        button("Later", "Later", 0.5, 0.5, -120, -130, [bind(M, "MainMenuScriptNew", "LaterButtonClicked")], color=SOFT,
               text_color=WHITE, extra=[]),
        button("Like", "Rate now", 0.5, 0.5, 120, -130, [bind(M, "MainMenuScriptNew", "LikeButtonClicked")])],
        box=(680, 400), extra=[stars])
    rate["children"][2]["components"][0]["fields"]["anchoredPosition"] = [0, 60]
    leave = dialog("ExitDialog", "Leaving already?", "Do you want to quit the game?", [
        button("No", "No", 0.5, 0.5, -120, -90, [bind(M, "MainMenuScriptNew", "NoButtonClicked")], color=SOFT, text_color=WHITE),
        button("Yes", "Yes", 0.5, 0.5, 120, -90, [bind(M, "MainMenuScriptNew", "YesButtonClicked")])], box=(600, 320))
    leave["children"][2]["components"][0]["fields"]["anchoredPosition"] = [0, 20]
    ui = canvas([
        {"name": "Slides", "components": [stretch()], "children": slides},
        # The left-hand band the title and buttons stand on.
        {"name": "Band", "components": [rect(0, 0.5, 0, 0, 2 * col_x + 2 * E, 720, (0, 0.5)),
                                        {"type": "Image", "fields": {"color": [0.118, 0.165, 0.227, 0.72], "raycastTarget": False}}]},
        {"name": "Badge", "components": [rect(0, 1, col_x - 150, -E - 70, 120, 120), image("menu/logo_badge")]},
        label("Title", "Skarrowdelve", 0, 1, col_x + 60, -E - 52, 300, 56, 42, align=3),
        label("Tagline", "City bus driver", 0, 1, col_x + 60, -E - 100, 300, 40, 24, align=3, color=ACCENT),
        buttons, rate, leave])
    objs.append(ui)
    objs.append({"name": M, "components": [{"type": "MainMenuScriptNew", "fields": {
        "MainMenuButtons": mb, "RateUsDialog": "Canvas/RateUsDialog", "ExitDialog": "Canvas/ExitDialog"}}]})
    objs.append({"name": "Slideshow", "components": [{"type": "MainMenuAnimationScript", "fields": {
        "img1": "Canvas/Slides/img1", "img2": "Canvas/Slides/img2", "img3": "Canvas/Slides/img3",
        "img4": "Canvas/Slides/img4", "currentImg": 1}}]})
    write("MainMenu 1", "main_menu_1.json", objs)


# ---- MainMenu: the modes and the routes -------------------------------------------------------

def top_bar(title, back_bindings, extra=None):
    return [icon_button("Back", "left", 0, 1, E + 48, -E - 48, back_bindings, extra=extra),
            label("Title", title, 0, 1, E + 96 + 16 + title_width(title) / 2, -E - 48, title_width(title), 72, 36,
                  comps=[base(PANEL, 24)])]


def title_width(text, size=36):
    return round(len(text) * size * 0.56 + 56)


def main_menu():
    MS, RL = "ModeSelection", "RouteList"
    objs = [camera((-2.6, 9, 46), (0.5, 0, 8), 55)] + street(bus="models/bus3.glb")
    objs.append(audio("buttonclick", "buttonclick"))
    objs.append(audio("MenuMusic", "menu_music", True, True, 0.6))
    # The mode is stored for the ball-run tracks; no level plays differently by it.
    modes = [("Free", "Free", "FreeModeClicked"), ("TimeTrial", "Time trial", "TimeTrialModeClicked"),
             ("Arcade", "Arcade", "ArcadeModeClicked")]
    mode_w = 340
    mode_kids = [label("Heading", "Ball-run tracks", 0.5, 1, 0, -34, mode_w - 40, 44, 24, color=ACCENT)]
    for i, (name, title, op) in enumerate(modes):
        mode_kids.append({"name": name, "components": [rect(0.5, 1, 0, -64 - 54 - i * 136, mode_w - 40, 108), base(SOFT, 20),
                                                       {"type": "Button", "fields": {"onClick": [bind(MS, "ModeSelectionScript", op)]}}],
                          "children": [label("Label", title, 0.5, 0.5, 0, 0, mode_w - 80, 48, 24),
                                       {"name": "Go", "components": [rect(1, 0.5, -36, 0, 40, 40), image("ui/right", [1, 1, 1, 0.7])]}]})
    # The ten routes in two columns. Entry k stores k + 11 as "CurrentLevel": the
    # bus levels are "Level11" to "Level20", apart from the ball-run tracks.
    list_x = E + mode_w + 24
    list_w = 1280 - list_x - E
    entry_w, entry_h, gap = (list_w - 3 * 16) / 2, 76, 12
    entries = []
    for k in range(10):
        col, row = k // 5, k % 5
        x = 16 + col * (entry_w + 16) + entry_w / 2
        y = -64 - row * (entry_h + gap) - entry_h / 2
        entries.append({"name": "Route%d" % (k + 1), "components": [
            rect(0, 1, x, y, entry_w, entry_h), base(SOFT, 20),
            {"type": "Button", "fields": {"onClick": [bind(RL, "LevelSelectionScriptScroll", "LevelButtonClicked", 10 + k)]}}],
            "children": [{"name": "Number", "components": [rect(0, 0.5, 14 + 26, 0, 52, 52), base(ACCENT, 0)], "children": [
                label("Label", str(k + 1), 0.5, 0.5, 0, 0, 52, 52, 24, color=PANEL_SOLID)]},
                label("Label", "Route %d" % (k + 1), 0, 0.5, 80 + (entry_w - 130) / 2, 0, entry_w - 130, 52, 24, align=3),
                {"name": "Go", "components": [rect(1, 0.5, -36, 0, 40, 40), image("ui/right", [1, 1, 1, 0.7])]}]})
    list_h = 64 + 5 * entry_h + 4 * gap + 20
    mode_panel = {"name": "Modes", "components": [rect(0, 1, E, -E - 96 - 24, mode_w, list_h, (0, 1)), base(PANEL, 28)],
                  "children": mode_kids}
    route_panel = {"name": "Routes", "components": [rect(0, 1, list_x, -E - 96 - 24, list_w, list_h, (0, 1)), base(PANEL, 28)],
                   "children": [label("Heading", "Bus routes", 0.5, 1, 0, -34, list_w - 40, 44, 24, color=ACCENT)] + entries}
    ui = canvas(top_bar("Choose how to play", [CLICK, bind("Canvas/Back", "SceneLink", "Open")],
                        extra=[{"type": "SceneLink", "fields": {"scene": "MainMenu 1"}}]) + [mode_panel, route_panel])
    objs.append(ui)
    objs.append({"name": MS, "components": [{"type": "ModeSelectionScript"}]})
    objs.append({"name": RL, "components": [{"type": "LevelSelectionScriptScroll"}]})
    # The picture that covers the screen once a route is chosen, until the next scene is up.
    ui["children"].append({"name": "Loading", "components": [stretch(), {"type": "Image", "enabled": False, "fields": {
        "sprite": "menu/env_dusk", "color": WHITE, "raycastTarget": False}}]})
    write("MainMenu", "main_menu.json", objs)


# ---- Environment Selection ------------------------------------------------------------------

def environment_selection():
    EH = "EnvironmentHandler"
    objs = [camera((-1.4, 2.3, 33), (0.6, 7.5, 8), 55)] + street(bus="models/bus4.glb", bus_pos=(1.75, -0.15, 15.5))
    objs.append(audio("buttonclick", "buttonclick"))
    objs.append(audio("MenuMusic", "menu_music", True, True, 0.6))
    envs = [("Day", "Day", "env_day", 1), ("Dusk", "Dusk", "env_dusk", 2), ("Night", "Night", "env_night", 3)]
    cards = []
    w, h = 300, 372
    for i, (name, title, pic, index) in enumerate(envs):
        cards.append({"name": name, "components": [rect(0.5, 0.5, (i - 1) * (w + 40), 30, w, h), base(PANEL_SOLID, 28),
                                                   {"type": "Button", "fields": {"onClick": [
                                                       bind(EH, "EnvironmentHandler", "EnvironmentButtonClicked", index)]}}],
                      "children": [{"name": "Picture", "components": [rect(0.5, 1, 0, -12 - 136, w - 24, 272), image("menu/" + pic)]},
                                   label("Label", title, 0.5, 0, 0, 44, w - 40, 56, 36)]})
    ui = canvas(top_bar("Choose the time of day", [bind(EH, "EnvironmentHandler", "BackButtonClicked")]) +
                [{"name": "Environments", "components": [stretch()], "children": cards}])
    objs.append(ui)
    objs.append({"name": EH, "components": [{"type": "EnvironmentHandler"}]})
    write("Environment Selection", "environment_selection.json", objs)


# ---- the slideshow's stagings -----------------------------------------------------------------

def slide_scenes(out):
    """Scenes of the game's own worlds, framed for the four slideshow pictures."""
    os.makedirs(out, exist_ok=True)
    shots = []
    # 1: the bus on the avenue, low and from the front.
    objs = [camera((-5.5, 1.4, 24), (1.6, 2.2, 10), 48)] + street(bus="models/bus1.glb")
    write("Slide1", "slide1.json", objs, out)
    # 3: at the stop, passengers waiting by the shelter, from the road.
    objs = [camera((-2.6, 2.4, -33), (6.0, 1.2, -54), 50)] + street(bus="models/bus2.glb", bus_pos=(5.0, -0.15, -56))
    objs[-1]["children"] += [model("Waiting1", "models/person_elderly.glb", (7.4, 0, -46.5), -120),
                             model("Waiting2", "models/person_woman.glb", (7.9, 0, -45), -150)]
    write("Slide3", "slide3.json", objs, out)
    # 4: the hotel front with the bus at its door, the valet coming for the keys.
    objs = [camera((3.2, 2.6, 26), (-9, 4.5, 4), 55)] + street(bus="models/bus5.glb", bus_pos=(-1.75, -0.15, 4), bus_yaw=180)
    objs[-1]["children"] += [model("Valet", "models/person_valet.glb", (-4.4, 0, 9), 160)]
    write("Slide4", "slide4.json", objs, out)
    # 2: the ball-run kit in the sky.
    tiles = []
    path = [("straight", 0, 0, 0), ("straight", 0, 4, 0), ("ramp", 0, 8, 0), ("straight", 0, 12, 1), ("bend", 0, 16, 1),
            ("straight", 4, 18, 1)]
    for i, (kind, x, z, y) in enumerate([(k, x, z, y) for k, x, z, y in path]):
        tiles.append(model("Tile%d" % i, "models/ballrun_%s.glb" % kind, (x, y, z), 0))
    tiles[-1]["transform"]["rotation"] = [0, 90, 0]
    tiles += [model("Coin1", "models/ballrun_coin.glb", (0, 0.9, 4)), model("Coin2", "models/ballrun_coin.glb", (0, 0.9, 5.5)),
              model("Coin3", "models/ballrun_coin.glb", (0, 1.7, 10)),
              model("Ball", "models/ballrun_ball.glb", (0, 0.5, 1.2)),
              model("Hammer", "models/ballrun_hammer.glb", (0, 1, 12)),
              model("Crate", "models/ballrun_crate.glb", (1.2, 1.5, 14))]
    objs = [camera((3.2, 3.0, -5), (0, 0.8, 6), 55),
            {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light", "fields": {"intensity": 1.0}}]},
            {"name": "Track", "children": tiles}]
    objs[0]["components"][0]["fields"]["clear"] = 1
    objs[0]["components"][0]["fields"]["clearColor"] = "#5AA9E6"
    write("Slide2", "slide2.json", objs, out)
    with open(os.path.join(out, "build.json"), "w") as f:
        json.dump({"scenes": [{"name": "Slide%d" % i, "file": "scenes/slide%d.json" % i} for i in range(1, 5)]}, f, indent=1)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--slides":
        slide_scenes(sys.argv[2])
    else:
        splash()
        main_menu_1()
        main_menu()
        environment_selection()
