"""What every level on the city is built and written with, for bus_levels.py
and foot_levels.py: the scene's opening objects (the driving camera, the
lights, the city, the buses and the roster, the sounds), its closing ones
(the canvas, the level controller, the material library first), the route
tables of the scripted players' headers, and writing or checking the
generated files."""
import json
import math
import os

import bus_levels_scene as S
import bus_levels_ui as ui

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CITY_DATA = os.path.join(ROOT, "content", "data", "city_roads.json")


def city():
    return {"prefab": "prefabs/city/city.json", "name": "City"}


def dump(obj):
    return json.dumps(obj, indent=1) + "\n"


def polyline_length(pts):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(pts, pts[1:]))


def opening_objects(start, heading, city_objects, fit_cars=None, lighting=(), camera_children=None):
    """The driving camera (with `camera_children`), the lights, the city, the five buses at the
    start (`fit_cars` adds to them), the roster and the level's sounds."""
    objs = [S.main_camera(start, heading, camera_children)]
    objs += lighting
    objs += city_objects
    cars = S.buses((start[0], start[1] + 0.3, start[2]), heading)
    if fit_cars:
        cars = fit_cars(cars)
    objs += [cars, S.roster()]
    objs += S.audio_objects()
    return objs


def closing(objs, mats, number, title, text, level_time, stars, physics, door=None, fit_canvas=None,
            game_buttons=ui.GAME_BUTTONS):
    """Adds the canvas ("Level <number>" on the HUD, the door button if `door` binds it, `fit_canvas`
    adds to it) and the level controller, puts the material library first; the scene."""
    canvas = ui.canvas(title, text, door, "Level %d" % number)
    if fit_canvas:
        canvas = fit_canvas(canvas)
    objs.append(canvas)
    objs.append(ui.gameplay("Level %d" % number, level_time, stars, game_buttons))
    objs.insert(0, mats.library())
    return {"scene": "Level%d" % number, "physics": physics, "objects": objs}


# ---- the scripted players' headers ------------------------------------------------------------

def header_start(comments, namespace):
    return comments + ["#pragma once", "", "#include <cstddef>", "", "#include \"bots/drive_route.h\"", "",
                       "namespace %s {" % namespace, ""]


def route_table(out, name, route):
    """`route` [(x, z, stop)] as the RoutePoint array `name`, lines kept under 110 columns."""
    out.append("inline const RoutePoint %s[] = {" % name)
    line = "   "
    for (x, z, stop) in route:
        item = " {%.2ff, %.2ff%s}," % (x, z, {"": "", "bay": ", RouteStop::Bay", "final": ", RouteStop::FinalBay"}[stop])
        if len(line) + len(item) > 110:
            out.append(line)
            line = "   "
        line += item
    out.append(line)
    out.append("};")
    out.append("")


# ---- writing ----------------------------------------------------------------------------------

def check(files, tool):
    """1 (and the names) if a file under ROOT differs from what the generator writes, else 0."""
    bad = 0
    for rel, text in sorted(files.items()):
        path = os.path.join(ROOT, rel)
        if not os.path.exists(path) or open(path).read() != text:
            print("%s: %s differs from what the generator writes" % (tool, rel))
            bad = 1
    return bad


def write(files):
    for rel, text in sorted(files.items()):
        with open(os.path.join(ROOT, rel), "w") as f:
            f.write(text)
