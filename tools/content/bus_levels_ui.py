"""A bus level's screens on the driving HUD and level canvas of the UI kit
(ui_kit.py): the door button and the parking bars, and the level
controller's set-up. Used by bus_levels.py and foot_levels.py; the look
follows the game's UI theme (docs/ui.md)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_kit import (ACCENT, B, CD, E, FD, GAME_BUTTONS, PM, base, bind, button, driving_hud,  # noqa: E402,F401
                    icon_button, label, level_canvas, panel, rect)
def audio(name, clip, loop=False, onEnable=False):
    return {"name": name, "components": [{"type": "AudioSource", "fields": {"clip": clip, "loop": loop, "playOnEnable": onEnable}}]}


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


def hud(door_bindings, level_text=""):
    kids = [parking_bar("ParkingBar"), parking_bar("FinalBar")]
    if door_bindings:
        # The door: a large accent disc in the middle of the right half, where the thumb rests.
        door = icon_button("DoorButton", "door", 1, 0, -E - 128 - 24 - 48 - 96 - 40, B + 140, door_bindings, size=120)
        door["active"] = False
        door["components"][1] = base(ACCENT, 0)
        kids.append(door)
    return driving_hud(level_text, extra=kids)


def canvas(title, objective_text, door_bindings, level_text=""):
    return level_canvas(title, objective_text, hud(door_bindings, level_text))


def gameplay(label_text, level_time, stars, game_buttons=GAME_BUTTONS):
    return {"name": "GameplayScript", "components": [
        {"type": "GameplayScript", "fields": {
            "GameButtons": game_buttons,
            "TimeText": "Canvas/Hud/TimeText", "LevelTime": level_time, "leveltext": "Canvas/Hud/LevelText",
            "GameCompleteDialog": CD, "GameFailDialog": FD, "RewardText": CD + "/RewardText",
            "star1": stars[0], "star2": stars[1], "star3": stars[2],
            "Levelballposition": [], "pausedialouge": PM, "Levels": [], "Ball": "Cars"}}]}
