"""The screens of a bus level: the driving HUD with the door button and the
parking bars, the objective dialog, the pause menu, both outcome screens and
the please-wait overlay, on the 1280 x 720 reference canvas. Used by
bus_levels.py; the look follows the game's UI theme (docs/ui.md)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_kit import (ACCENT, DISABLED, PANEL, SHADE, WHITE, base, bind, button, icon, icon_button,  # noqa: E402,F401
                    label, panel, pedal, rect)
def audio(name, clip, loop=False, onEnable=False):
    return {"name": name, "components": [{"type": "AudioSource", "fields": {"clip": clip, "loop": loop, "playOnEnable": onEnable}}]}


RI = "Roster"
PM = "Canvas/PausePanel"
CD = "Canvas/LevelComplete"
FD = "Canvas/LevelFail"
OD = "Canvas/ObjectiveDialog"
E, B = 24, 50 + 24  # edge margin; the banner strip's 50 px at the bottom
SP = "Canvas/Hud/Speedometer"
GAME_BUTTONS = ["Canvas/Hud/PauseButton", "Canvas/Hud/LeftButton", "Canvas/Hud/RightButton",
                "Canvas/Hud/Accelerator", "Canvas/Hud/Brake", "Canvas/Hud/Nitro", "Canvas/Hud/Drift",
                "Canvas/Hud/Camera", "Canvas/Hud/Reset", "Canvas/Hud/Speedometer"]


def dial_number(value):
    a = math.radians(190 - 0.8 * value)
    return label("N%d" % value, str(value), 0.5, 0.5, 52 * math.cos(a), 52 * math.sin(a), 44, 24, 20, color=DISABLED)


def speedometer():
    return {"name": "Speedometer", "components": [rect(0.5, 0, -215, B + 95, 190, 190), base(PANEL, 0),
            {"type": "SpeedMeter", "fields": {"busSpeedText": SP + "/Digits", "needle": SP + "/NeedlePivot/Needle"}}],
        "children": [
            {"name": "Dial", "components": [rect(0.5, 0.5, 0, 0, 176, 176), {"type": "Image", "fields": {"sprite": "ui/dial", "raycastTarget": False}}]}]
            + [dial_number(v) for v in (0, 100, 200)] + [
            label("Digits", "0", 0.5, 0.5, 0, -46, 120, 44, 36),
            {"name": "NeedlePivot", "transform": {"rotation": [0, 0, 100]}, "components": [rect(0.5, 0.5, 0, 0, 0, 0)], "children": [
                {"name": "Needle", "components": [rect(0.5, 0.5, 0, 0, 150, 150), {"type": "Image", "fields": {"sprite": "ui/needle", "color": ACCENT, "raycastTarget": False}}]}]}]}


def parking_bar(name):
    """The parking progress, hidden until the bus is in a bay: the accent bar fills from the left
    under a faint track drawn over it, so the empty bar still shows its length."""
    return {"name": name, "active": False, "components": [rect(0.5, 1, 0, -E - 64 - 30 - 40, 404, 22), {"type": "Image", "fields": {
                "color": ACCENT, "filled": True, "fillMethod": 0, "fillOrigin": 0, "fillAmount": 0,
                "raycastTarget": False}}],
            "children": [
                {"name": "Track", "components": [rect(0.5, 0.5, 0, 0, 420, 36), {"type": "Image", "fields": {
                    "sprite": "ui/round", "slice": 18, "color": [1, 1, 1, 0.22], "raycastTarget": False}}]},
                label("Label", "PARKING", 0.5, 0.5, 0, 36, 300, 28, 20)]}


def hud(door_bindings):
    kids = [
        label("TimeText", "", 0.5, 1, 0, -E - 32, 180, 64, 36, comps=[base(PANEL, 24)]),
        label("LevelText", "", 0, 1, E + 100, -E - 28, 200, 56, 24, comps=[base(PANEL, 24)]),
        icon_button("PauseButton", "pause", 1, 1, -E - 48, -E - 48, [bind(PM, "PauseMenuScript", "PauseButtonClicked"),
                                                                    bind("GameplayScript", "GameplayScript", "pausebuttonclicked")]),
        pedal("LeftButton", "left", 0, 0, E + 64, B + 64, 128, 128, bind(RI, "VehicleStandardInput", "SetSteerInput", -1.0),
              bind(RI, "VehicleStandardInput", "SetSteerInput", 0.0), round_=True),
        pedal("RightButton", "right", 0, 0, E + 128 + 24 + 64, B + 64, 128, 128, bind(RI, "VehicleStandardInput", "SetSteerInput", 1.0),
              bind(RI, "VehicleStandardInput", "SetSteerInput", 0.0), round_=True),
        {"name": "Steering", "active": False, "components": [rect(0, 0, E + 130, B + 130, 260, 260),
            {"type": "Image", "fields": {"color": [1, 1, 1, 1], "sprite": "steering_wheel"}},
            {"type": "SteeringWheel", "fields": {"UI_Element": "Canvas/Hud/Steering", "InputController": RI}}]},
        pedal("Accelerator", "accelerator", 1, 0, -E - 64, B + 112 + 16 + 90, 128, 180, bind(RI, "VehicleStandardInput", "SetRaceInput", 1.0),
              bind(RI, "VehicleStandardInput", "SetRaceInput", 0.0), text="GO"),
        pedal("Brake", "brake", 1, 0, -E - 64, B + 56, 128, 112, bind(RI, "VehicleStandardInput", "brakedown"),
              bind(RI, "VehicleStandardInput", "brakeup"), text="STOP"),
        pedal("Nitro", "nitro", 1, 0, -E - 128 - 24 - 48, B + 112 + 16 + 90 + 42, 96, 96, bind(RI, "VehicleManager", "NitroDown"),
              bind(RI, "VehicleManager", "NitroUp"), round_=True),
        icon_button("Drift", "drift", 1, 0, -E - 128 - 24 - 48, B + 48, [bind(RI, "VehicleStandardInput", "DriftButtonClicked")],
                    children=[{"name": "On", "active": False, "components": [rect(1, 1, -14, -14, 22, 22), {"type": "Image", "fields": {"sprite": "ui/round", "color": ACCENT, "raycastTarget": False}}]}]),
        icon_button("Camera", "camera", 1, 1, -E - 48 - 2 * (96 + 16), -E - 48, [bind("Main Camera", "VehicleCameraController", "CameraButtonClicked")]),
        icon_button("Reset", "reset", 1, 1, -E - 48 - (96 + 16), -E - 48, [bind(RI, "VehicleStandardInput", "ResetCar")]),
        speedometer(),
        parking_bar("ParkingBar"),
        parking_bar("FinalBar"),
    ]
    if door_bindings:
        # The door: a large accent disc in the middle of the right half, where the thumb rests.
        door = icon_button("DoorButton", "door", 1, 0, -E - 128 - 24 - 48 - 96 - 40, B + 140, door_bindings, size=120)
        door["active"] = False
        door["components"][1] = base(ACCENT, 0)
        kids.append(door)
    return {"name": "Hud", "components": [rect(0, 0, 0, 0, 0, 0, True)], "children": kids}


def option(name, text, y, op, tick):
    w, h = 520, 64
    return {"name": name, "components": [rect(0.5, 0.5, 0, y, w, h), base([1, 1, 1, 0.08], 20), {"type": "Button", "fields": {"onClick": [bind(PM, "PauseMenuScript", op)]}}],
            "children": [label("Label", text, 0, 0.5, 24 + (w - 24 - 80) / 2, 0, w - 24 - 80, h, 24, align=3),
                         {"name": "TickBox", "components": [rect(1, 0.5, -44, 0, 40, 40), base([1, 1, 1, 0.15], 10)]},
                         {"name": tick, "active": tick == "ButtonsTick", "components": [rect(1, 0.5, -44, 0, 40, 40), base(ACCENT, 10)],
                          "children": [icon("check", 30, 30)]}]}


def canvas(title, objective_text, door_bindings):
    pause = panel("PausePanel", False, [
        label("Title", "Paused", 0.5, 0.5, 0, 200, 400, 60, 36),
        button("Resume", "Resume", 0.5, 0.5, -212, 110, [bind(PM, "PauseMenuScript", "ResumeButtonClicked")]),
        button("Restart", "Restart", 0.5, 0.5, 0, 110, [bind(PM, "PauseMenuScript", "RestartButtonClicked")]),
        button("Home", "Home", 0.5, 0.5, 212, 110, [bind(PM, "PauseMenuScript", "HomeButtonClicked")]),
        option("SteeringOption", "Steering wheel", 10, "SteeringOptionClicked", "SteeringTick"),
        option("ButtonsOption", "Left and right buttons", -70, "ButtonsOptionClicked", "ButtonsTick"),
        option("TiltOption", "Tilt", -150, "TiltOptionClicked", "TiltTick"),
    ], [{"type": "PauseMenuScript", "fields": {"PauseDialog": PM, "buttonsTick": PM + "/ButtonsOption/ButtonsTick",
          "steeringTick": PM + "/SteeringOption/SteeringTick", "TiltTick": PM + "/TiltOption/TiltTick",
          "LeftButton": "Canvas/Hud/LeftButton", "RightButton": "Canvas/Hud/RightButton", "Steering": "Canvas/Hud/Steering"}}], box=(700, 500))
    complete = panel("LevelComplete", False, [
        label("Title", "Route complete!", 0.5, 0.5, 0, 160, 600, 60, 36),
        {"name": "Stars", "components": [rect(0.5, 0.5, 0, 70, 600, 100)], "children": [
            {"name": "Slot%d" % (i + 1), "components": [rect(0.5, 0.5, (i - 1) * 120, 0, 96, 96), {"type": "Image", "fields": {"sprite": "ui/star", "color": [1, 1, 1, 0.15], "raycastTarget": False}}]} for i in range(3)] + [
            {"name": "Star%d" % (i + 1), "active": False, "components": [rect(0.5, 0.5, (i - 1) * 120, 0, 96, 96), {"type": "Image", "fields": {"sprite": "ui/star", "color": ACCENT}}]} for i in range(3)]},
        label("RewardText", "0", 0.5, 0.5, 0, -20, 300, 50, 24),
        button("Next", "Next", 0.5, 0.5, 120, -130, [bind(CD, "GameCompleteScript", "NextButtonClicked")]),
        button("Home", "Home", 0.5, 0.5, -120, -130, [bind(CD, "GameCompleteScript", "HomeButtonClicked")]),
    ], [{"type": "GameCompleteScript", "fields": {"stars": [CD + "/Stars/Star1", CD + "/Stars/Star2", CD + "/Stars/Star3"]}}])
    fail = panel("LevelFail", False, [
        label("Title", "Out of time", 0.5, 0.5, 0, 100, 600, 60, 36),
        button("Restart", "Restart", 0.5, 0.5, 120, -60, [bind(FD, "GameFailScript", "RestartButtonClicked")]),
        button("Home", "Home", 0.5, 0.5, -120, -60, [bind(FD, "GameFailScript", "HomeButtonClicked")]),
    ], [{"type": "GameFailScript"}], box=(640, 320))
    objective = panel("ObjectiveDialog", True, [
        label("Title", title, 0.5, 0.5, 0, 140, 600, 60, 36),
        label("Text", objective_text, 0.5, 0.5, 0, 30, 640, 120, 24),
        button("OkButton", "OK", 0.5, 0.5, 0, -120, [bind(OD, "ObjectiveDialogScript", "OkButtonClicked")]),
    ], [{"type": "ObjectiveDialogScript", "fields": {"ObjectiveDialog": OD, "ok": OD + "/OkButton"}}])
    wait = {"name": "please wait", "components": [rect(0, 0, 0, 0, 0, 0, True), {"type": "Image", "enabled": False, "fields": {"color": [0, 0, 0, 0.8]}}],
            "children": [label("Spinner", "Please wait...", 0.5, 0.5, 0, 0, 400, 80, 36, active=False)]}
    return {"name": "Canvas", "layer": 5, "components": [rect(0, 0, 0, 0, 0, 0, True)], "children": [
        hud(door_bindings), label("LevelEnd", "Level complete", 0.5, 0.5, 0, 150, 700, 100, 56, enabled=False),
        label("LevelFailed", "Level failed", 0.5, 0.5, 0, 150, 700, 100, 56, enabled=False),
        objective, pause, complete, fail, wait]}


def gameplay(label_text, level_time, stars):
    return {"name": "GameplayScript", "components": [
        {"type": "GameplayScript", "fields": {
            "GameButtons": GAME_BUTTONS,
            "TimeText": "Canvas/Hud/TimeText", "LevelTime": level_time, "leveltext": "Canvas/Hud/LevelText",
            "GameCompleteDialog": CD, "GameFailDialog": FD, "RewardText": CD + "/RewardText",
            "star1": stars[0], "star2": stars[1], "star3": stars[2],
            "Levelballposition": [], "pausedialouge": PM, "Levels": [], "Ball": "Cars"}}]}
