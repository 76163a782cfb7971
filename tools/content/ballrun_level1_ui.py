"""The canvas of "Level1": the ball's controls, the HUD, the pause menu, the
objective dialog, the outcome screens and the overlays the level controller
finds by name. Sizes on the 1280 x 720 reference canvas (docs/art.md)."""
from ui_kit import bind, label, rect  # noqa: F401 (the theme's rects, labels and bindings)

PANEL = [0.118, 0.165, 0.227, 0.85]   # #1E2A3A at 85 %
ACCENT = [0.949, 0.725, 0.118, 1]     # #F2B91E
WHITE = [1, 1, 1, 1]
DANGER = [0.898, 0.224, 0.208, 1]     # #E53935
SHADE = [0, 0, 0, 0.45]
E, B = 24, 50 + 24                    # edge margin; above the banner strip
BALL = "Ball"
PM = "Canvas/PausePanel"
CD = "Canvas/LevelComplete"
FD = "Canvas/LevelFail"
DD = "Canvas/BallDestroyed"
OD = "Canvas/ObjectiveDialog"


def base(color=PANEL, slice_=24):
    f = {"sprite": "ui/round", "color": color}
    if slice_:
        f["slice"] = slice_
    return {"type": "Image", "fields": f}


def icon(name, w, h, rot=0):
    o = {"name": "Icon", "components": [rect(0.5, 0.5, 0, 0, w, h),
                                        {"type": "Image", "fields": {"sprite": "ui/" + name, "raycastTarget": False}}]}
    if rot:
        o["transform"] = {"rotation": [0, 0, rot]}
    return o


def button(name, text, x, y, bindings, w=200, h=72):
    return {"name": name, "components": [rect(0.5, 0.5, x, y, w, h), base(ACCENT, 20),
                                         {"type": "Button", "fields": {"onClick": bindings}}],
            "children": [label("Label", text, 0.5, 0.5, 0, 0, w, h, 24, color=PANEL)]}


def icon_button(name, glyph, ax, ay, x, y, bindings, size=96, rot=0):
    return {"name": name, "components": [rect(ax, ay, x, y, size, size), base(PANEL, 0),
                                         {"type": "Button", "fields": {"onClick": bindings}}],
            "children": [icon(glyph, size * 0.56, size * 0.56, rot)]}


def hold_button(name, glyph, ax, ay, x, y, op, value, size=128, rot=0):
    """A control held down: the ball's input while the finger stays, 0 on release."""
    down, up = bind(BALL, "playercontroller", op, value), bind(BALL, "playercontroller", op, 0.0)
    return {"name": name, "components": [rect(ax, ay, x, y, size, size), base(PANEL, 0),
                                         {"type": "PointerTrigger", "fields": {"onPointerDown": [down], "onPointerUp": [up]}}],
            "children": [icon(glyph, size * 0.56, size * 0.56, rot)]}


def panel(name, active, children, comps=None, box=(760, 420)):
    box_obj = {"name": "Box", "components": [rect(0.5, 0.5, 0, 0, box[0], box[1]), base(PANEL, 28)]}
    return {"name": name, "active": active,
            "components": [rect(0, 0, 0, 0, 0, 0, True), {"type": "Image", "fields": {"color": SHADE}}] + (comps or []),
            "children": [box_obj] + children}


# The on-screen controls: steering bottom left, forward and back bottom right
# (forward above, the larger), camera turns, rewind and pause top right.
GAME_BUTTONS = ["Forward", "Back", "Left", "Right", "CameraLeft", "CameraRight", "Rewind", "PauseButton"]


def hud():
    top = -E - 48
    return {"name": "Hud", "components": [rect(0, 0, 0, 0, 0, 0, True)], "children": [
        label("TimeText", "", 0.5, 1, 0, -E - 32, 180, 64, 36, comps=[base(PANEL, 24)]),
        label("LevelText", "", 0, 1, E + 100, -E - 28, 200, 56, 24, comps=[base(PANEL, 24)]),
        {"name": "Coins", "components": [rect(0, 1, E + 100, -E - 56 - 16 - 28, 200, 56), base(PANEL, 24)], "children": [
            {"name": "Icon", "components": [rect(0, 0.5, 30, 0, 36, 36),
                                            {"type": "Image", "fields": {"sprite": "ui/round", "color": ACCENT,
                                                                         "raycastTarget": False}}]},
            label("Text", "0", 0.5, 0.5, 22, 0, 140, 56, 24)]},
        {"name": "Bonus", "components": [rect(0, 1, E + 100, -E - 2 * (56 + 16) - 28, 200, 56), base(PANEL, 24)], "children": [
            {"name": "Icon", "components": [rect(0, 0.5, 30, 0, 36, 36),
                                            {"type": "Image", "fields": {"sprite": "ui/star", "color": ACCENT,
                                                                         "raycastTarget": False}}]},
            label("Text", "0", 0.5, 0.5, 22, 0, 140, 56, 24)]},
        hold_button("Left", "left", 0, 0, E + 64, B + 64, "Right", -1.0),
        hold_button("Right", "right", 0, 0, E + 128 + 24 + 64, B + 64, "Right", 1.0),
        hold_button("Forward", "right", 1, 0, -E - 64, B + 128 + 24 + 64, "UP", 1.0, rot=90),
        hold_button("Back", "right", 1, 0, -E - 64, B + 64, "UP", -1.0, rot=-90),
        icon_button("CameraLeft", "turn_left", 1, 1, -E - 48 - 3 * (96 + 16), top,
                    [bind(BALL, "playercontroller", "cameraleft")]),
        icon_button("CameraRight", "turn_right", 1, 1, -E - 48 - 2 * (96 + 16), top,
                    [bind(BALL, "playercontroller", "cameraright")]),
        icon_button("Rewind", "rewind", 1, 1, -E - 48 - (96 + 16), top, [bind("TimeLord", "TimeLord", "startReverse")]),
        icon_button("PauseButton", "pause", 1, 1, -E - 48, top, [bind(PM, "PauseMenuScript", "PauseButtonClicked"),
                                                                bind("GameplayScript", "GameplayScript", "pausebuttonclicked")]),
    ]}


def pause():
    def option(name, text, y, op, tick):
        w, h = 520, 64
        return {"name": name, "components": [rect(0.5, 0.5, 0, y, w, h), base([1, 1, 1, 0.08], 20),
                                             {"type": "Button", "fields": {"onClick": [bind(PM, "PauseMenuScript", op)]}}],
                "children": [label("Label", text, 0, 0.5, 24 + (w - 24 - 80) / 2, 0, w - 24 - 80, h, 24, align=3),
                             {"name": "TickBox", "components": [rect(1, 0.5, -44, 0, 40, 40), base([1, 1, 1, 0.15], 10)]},
                             {"name": tick, "active": tick == "ButtonsTick",
                              "components": [rect(1, 0.5, -44, 0, 40, 40), base(ACCENT, 10)],
                              "children": [icon("check", 30, 30)]}]}
    # The control options belong to the bus levels; here they only keep the
    # stored choice, so the ball's own buttons stay whichever is ticked.
    return panel("PausePanel", False, [
        label("Title", "Paused", 0.5, 0.5, 0, 200, 400, 60, 36),
        button("Resume", "Resume", -212, 110, [bind(PM, "PauseMenuScript", "ResumeButtonClicked")]),
        button("Restart", "Restart", 0, 110, [bind(PM, "PauseMenuScript", "RestartButtonClicked")]),
        button("Home", "Home", 212, 110, [bind(PM, "PauseMenuScript", "HomeButtonClicked")]),
        option("SteeringOption", "Steering wheel", 10, "SteeringOptionClicked", "SteeringTick"),
        option("ButtonsOption", "Left and right buttons", -70, "ButtonsOptionClicked", "ButtonsTick"),
        option("TiltOption", "Tilt", -150, "TiltOptionClicked", "TiltTick"),
    ], [{"type": "PauseMenuScript", "fields": {
        "PauseDialog": PM, "buttonsTick": PM + "/ButtonsOption/ButtonsTick",
        "steeringTick": PM + "/SteeringOption/SteeringTick", "TiltTick": PM + "/TiltOption/TiltTick",
        "LeftButton": "Canvas/Spare/Left", "RightButton": "Canvas/Spare/Right", "Steering": "Canvas/Spare/Wheel"}}],
        box=(700, 500))


def spare():
    """Stand-ins for the bus controls the pause menu's options switch: never shown."""
    return {"name": "Spare", "active": False, "children": [{"name": "Left"}, {"name": "Right"}, {"name": "Wheel"}]}


def complete():
    return panel("LevelComplete", False, [
        label("Title", "Track complete!", 0.5, 0.5, 0, 160, 600, 60, 36),
        {"name": "Stars", "components": [rect(0.5, 0.5, 0, 70, 600, 100)], "children": [
            {"name": "Slot%d" % (i + 1), "components": [rect(0.5, 0.5, (i - 1) * 120, 0, 96, 96),
                                                        {"type": "Image", "fields": {"sprite": "ui/star", "color": [1, 1, 1, 0.15],
                                                                                     "raycastTarget": False}}]}
            for i in range(3)] + [
            {"name": "Star%d" % (i + 1), "active": False,
             "components": [rect(0.5, 0.5, (i - 1) * 120, 0, 96, 96), {"type": "Image", "fields": {"sprite": "ui/star",
                                                                                                   "color": ACCENT}}]}
            for i in range(3)]},
        label("RewardLabel", "Coins", 0.5, 0.5, -80, -20, 160, 50, 24, align=5),
        label("RewardText", "0", 0.5, 0.5, 60, -20, 160, 50, 24, align=3, color=ACCENT),
        button("Next", "Next", 120, -130, [bind(CD, "GameCompleteScript", "NextButtonClicked")]),
        button("Home", "Home", -120, -130, [bind(CD, "GameCompleteScript", "HomeButtonClicked")]),
    ], [{"type": "GameCompleteScript", "fields": {"stars": [CD + "/Stars/Star%d" % (i + 1) for i in range(3)]}}])


def fail(name, title, path):
    return panel(name, False, [
        label("Title", title, 0.5, 0.5, 0, 100, 600, 60, 36),
        button("Restart", "Restart", 120, -60, [bind(path, "GameFailScript", "RestartButtonClicked")]),
        button("Home", "Home", -120, -60, [bind(path, "GameFailScript", "HomeButtonClicked")]),
    ], [{"type": "GameFailScript"}], box=(640, 320))


def objective():
    return panel("ObjectiveDialog", True, [
        label("Title", "Objective", 0.5, 0.5, 0, 140, 600, 60, 36),
        label("Text", "Roll the ball to the finish gate before the clock runs out. Mind the hammers, the lasers "
                      "and the glowing traps; the rewind takes back your last moves.", 0.5, 0.5, 0, 30, 640, 140, 24),
        button("OkButton", "OK", 0, -120, [bind(OD, "ObjectiveDialogScript", "OkButtonClicked")]),
    ], [{"type": "ObjectiveDialogScript", "fields": {"ObjectiveDialog": OD, "ok": OD + "/OkButton"}}])


def canvas():
    wait = {"name": "please wait", "components": [rect(0, 0, 0, 0, 0, 0, True),
                                                  {"type": "Image", "enabled": False, "fields": {"color": [0, 0, 0, 0.8]}}],
            "children": [label("Spinner", "Please wait...", 0.5, 0.5, 0, 0, 400, 80, 36, active=False)]}
    return {"name": "Canvas", "layer": 5, "components": [rect(0, 0, 0, 0, 0, 0, True)], "children": [
        hud(),
        label("LevelEnd", "Track complete", 0.5, 0.5, 0, 150, 700, 100, 56, enabled=False),
        label("LevelFailed", "Track failed", 0.5, 0.5, 0, 150, 700, 100, 56, enabled=False, color=DANGER),
        objective(), pause(), complete(), fail("LevelFail", "Track failed", FD),
        fail("BallDestroyed", "Your ball was destroyed!", DD), wait, spare()]}
