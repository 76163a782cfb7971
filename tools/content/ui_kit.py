"""The game's UI theme for scene generators: the 1280 x 720 reference canvas's
rects, the palette, and the panels, labels, buttons and pedals the HUDs and
dialogs are made of (docs/ui.md); the driving HUD and a level's canvas of
dialogs built from them. Shared by proving_ground.py and the bus levels'
bus_levels_ui.py."""
import math


def rect(ax, ay, x, y, w, h, stretch=False):
    if stretch:
        return {"type": "UiRect", "fields": {"anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5], "anchoredPosition": [0,0], "sizeDelta": [0,0]}}
    return {"type": "UiRect", "fields": {"anchorMin": [ax,ay], "anchorMax": [ax,ay], "pivot": [0.5,0.5], "anchoredPosition": [x,y], "sizeDelta": [w,h]}}
# The UI theme: panels and buttons are the round sprite sliced into rounded
# rectangles (or drawn whole for round buttons), icons are flat white glyphs,
# text is white on the panel colour. Text is never under 20 reference pixels,
# so it keeps 12 pixels at the smallest window (800 x 450).
# The colours by their sRGB codes, which the pictures (ui_draw.py) draw with too.
PANEL_HEX, ACCENT_HEX, DISABLED_HEX = "#1E2A3A", "#F2B91E", "#8A94A3"


def rgba(hexcode, alpha=1):
    """A colour code as the scene files' [r, g, b, a], three decimals."""
    return [round(int(hexcode[i:i + 2], 16) / 255, 3) for i in (1, 3, 5)] + [alpha]


PANEL = rgba(PANEL_HEX, 0.85)         # at 85 %
ACCENT = rgba(ACCENT_HEX)
WHITE = [1, 1, 1, 1]
DISABLED = rgba(DISABLED_HEX)
SHADE = [0, 0, 0, 0.45]               # behind a dialog
def base(color=PANEL, slice=24):
    f = {"sprite": "ui/round", "color": color}
    if slice: f["slice"] = slice
    return {"type": "Image", "fields": f}
def icon(name, w, h, x=0, y=0):
    return {"name": "Icon", "components": [rect(0.5,0.5,x,y,w,h), {"type": "Image", "fields": {"sprite": "ui/" + name, "raycastTarget": False}}]}
def label(name, text, ax, ay, x, y, w=300, h=60, size=24, enabled=True, active=True, align=4, color=WHITE, comps=None):
    o = {"name": name, "components": [rect(ax,ay,x,y,w,h)] + (comps or []) +
         [{"type": "TextLabel", "enabled": enabled, "fields": {"text": text, "fontSize": size, "alignment": align, "color": color}}]}
    if not active: o["active"] = False
    return o
def button(name, text, ax, ay, x, y, bindings, w=200, h=72, active=True, children=None, color=ACCENT, text_color=PANEL):
    """A dialog button: accent fill, the panel colour's text."""
    o = {"name": name, "components": [rect(ax,ay,x,y,w,h), base(color, 20), {"type": "Button", "fields": {"onClick": bindings}}],
         "children": [label("Label", text, 0.5, 0.5, 0, 0, w, h, 24, color=text_color)] + (children or [])}
    if not active: o["active"] = False
    return o
def icon_button(name, glyph, ax, ay, x, y, bindings, size=96, round_=True, children=None):
    """A HUD button: a panel-coloured disc (or rounded square) with a white glyph."""
    return {"name": name, "components": [rect(ax,ay,x,y,size,size), base(PANEL, 0 if round_ else 24),
            {"type": "Button", "fields": {"onClick": bindings}}],
            "children": [icon(glyph, size * 0.56, size * 0.56)] + (children or [])}
def pedal(name, glyph, ax, ay, x, y, w, h, down, up, text=None, round_=False):
    """A control held down: press and release bindings, as a finger on a pedal."""
    kids = [icon(glyph, min(w, h) * 0.6, min(w, h) * 0.6, 0, 10 if text else 0)]
    if text: kids.append(label("Label", text, 0.5, 0, 0, 22, w, 30, 20))
    return {"name": name, "components": [rect(ax,ay,x,y,w,h), base(PANEL, 0 if round_ else 24),
            {"type": "PointerTrigger", "fields": {"onPointerDown": down if isinstance(down, list) else [down],
                                                  "onPointerUp": up if isinstance(up, list) else [up]}}],
            "children": kids}
def bind(target, typ, op, arg=None):
    b = {"target": target, "type": typ, "op": op}
    if arg is not None: b["arg"] = arg
    return b
def panel(name, active, children, comps=None, color=SHADE, box=(760, 420)):
    """A screen-wide shade with a centred panel under its controls."""
    box_obj = {"name": "Box", "components": [rect(0.5,0.5,0,0,box[0],box[1]), base(PANEL, 28)]}
    return {"name": name, "active": active, "components": [rect(0,0,0,0,0,0,True), {"type": "Image", "fields": {"color": color}}] + (comps or []),
            "children": [box_obj] + children}


# ---- the driving HUD and a level's canvas ----------------------------------------------------

# Controls 24 px from the edges (E) and above the 50 px banner strip at the bottom (B).
E, B = 24, 50 + 24
RI = "Roster"
PM = "Canvas/PausePanel"
CD = "Canvas/LevelComplete"
FD = "Canvas/LevelFail"
OD = "Canvas/ObjectiveDialog"
SP = "Canvas/Hud/Speedometer"
# What the level controller hides and shows together with the driving.
GAME_BUTTONS = ["Canvas/Hud/PauseButton", "Canvas/Hud/LeftButton", "Canvas/Hud/RightButton",
                "Canvas/Hud/Accelerator", "Canvas/Hud/Brake", "Canvas/Hud/Nitro", "Canvas/Hud/Drift",
                "Canvas/Hud/Camera", "Canvas/Hud/Reset", "Canvas/Hud/Speedometer"]


def dial_number(value):
    a = math.radians(190 - 0.8 * value)
    return label("N%d" % value, str(value), 0.5, 0.5, 52 * math.cos(a), 52 * math.sin(a), 44, 24, 20, color=DISABLED)


def speedometer(path=SP):
    """The dial, bottom centre-left clear of the bus; `path`: where the scene puts it (its SpeedMeter
    finds the digits and the needle under it)."""
    return {"name": "Speedometer", "components": [rect(0.5, 0, -215, B + 95, 190, 190), base(PANEL, 0),
            {"type": "SpeedMeter", "fields": {"busSpeedText": path + "/Digits", "needle": path + "/NeedlePivot/Needle"}}],
        "children": [
            {"name": "Dial", "components": [rect(0.5, 0.5, 0, 0, 176, 176), {"type": "Image", "fields": {"sprite": "ui/dial", "raycastTarget": False}}]}]
            + [dial_number(v) for v in (0, 100, 200)] + [
            label("Digits", "0", 0.5, 0.5, 0, -46, 120, 44, 36),
            # The needle's rest points at 0 on the dial (100 degrees anticlockwise
            # from straight up); SpeedMeter turns the needle itself from there.
            {"name": "NeedlePivot", "transform": {"rotation": [0, 0, 100]}, "components": [rect(0.5, 0.5, 0, 0, 0, 0)], "children": [
                {"name": "Needle", "components": [rect(0.5, 0.5, 0, 0, 150, 150), {"type": "Image", "fields": {"sprite": "ui/needle", "color": ACCENT, "raycastTarget": False}}]}]}]}


def driving_hud(level_text="", nitro_sound=None, extra=()):
    """The HUD of a level driven with the roster's buses: clock, level name, pause, camera and reset
    at the top, steering (buttons or wheel) bottom left, pedals, nitro and drift bottom right, the
    speedometer, then `extra` (a level's own controls). `nitro_sound`: an AudioSource object played
    while the nitro is held."""
    nitro_down, nitro_up = [bind(RI, "VehicleManager", "NitroDown")], [bind(RI, "VehicleManager", "NitroUp")]
    if nitro_sound:
        nitro_down.append(bind(nitro_sound, "AudioSource", "Play"))
        nitro_up.append(bind(nitro_sound, "AudioSource", "Stop"))
    kids = [
        label("TimeText", "", 0.5, 1, 0, -E - 32, 180, 64, 36, comps=[base(PANEL, 24)]),
        label("LevelText", level_text, 0, 1, E + 100, -E - 28, 200, 56, 24, comps=[base(PANEL, 24)]),
        icon_button("PauseButton", "pause", 1, 1, -E - 48, -E - 48, [bind(PM, "PauseMenuScript", "PauseButtonClicked"),
                                                                    bind("GameplayScript", "GameplayScript", "pausebuttonclicked")]),
        pedal("LeftButton", "left", 0, 0, E + 64, B + 64, 128, 128, bind(RI, "VehicleStandardInput", "SetSteerInput", -1.0),
              bind(RI, "VehicleStandardInput", "SetSteerInput", 0.0), round_=True),
        pedal("RightButton", "right", 0, 0, E + 128 + 24 + 64, B + 64, 128, 128, bind(RI, "VehicleStandardInput", "SetSteerInput", 1.0),
              bind(RI, "VehicleStandardInput", "SetSteerInput", 0.0), round_=True),
        {"name": "Steering", "active": False, "components": [rect(0, 0, E + 130, B + 130, 260, 260),
            {"type": "Image", "fields": {"color": [1, 1, 1, 1], "sprite": "steering_wheel"}},
            {"type": "SteeringWheel", "fields": {"UI_Element": "Canvas/Hud/Steering", "InputController": RI}}]},
        # GO above STOP, the accelerator the larger.
        pedal("Accelerator", "accelerator", 1, 0, -E - 64, B + 112 + 16 + 90, 128, 180, bind(RI, "VehicleStandardInput", "SetRaceInput", 1.0),
              bind(RI, "VehicleStandardInput", "SetRaceInput", 0.0), text="GO"),
        pedal("Brake", "brake", 1, 0, -E - 64, B + 56, 128, 112, bind(RI, "VehicleStandardInput", "brakedown"),
              bind(RI, "VehicleStandardInput", "brakeup"), text="STOP"),
        # The roster hands the nitro to whichever bus is driven.
        pedal("Nitro", "nitro", 1, 0, -E - 128 - 24 - 48, B + 112 + 16 + 90 + 42, 96, 96, nitro_down, nitro_up, round_=True),
        icon_button("Drift", "drift", 1, 0, -E - 128 - 24 - 48, B + 48, [bind(RI, "VehicleStandardInput", "DriftButtonClicked")],
                    children=[{"name": "On", "active": False, "components": [rect(1, 1, -14, -14, 22, 22), {"type": "Image", "fields": {"sprite": "ui/round", "color": ACCENT, "raycastTarget": False}}]}]),
        icon_button("Camera", "camera", 1, 1, -E - 48 - 2 * (96 + 16), -E - 48, [bind("Main Camera", "VehicleCameraController", "CameraButtonClicked")]),
        icon_button("Reset", "reset", 1, 1, -E - 48 - (96 + 16), -E - 48, [bind(RI, "VehicleStandardInput", "ResetCar")]),
        speedometer(),
    ]
    return {"name": "Hud", "components": [rect(0, 0, 0, 0, 0, 0, True)], "children": kids + list(extra)}


def option(name, text, y, op, tick):
    """A pause-menu choice: its text on the left, its tick in a box on the right, never overlapping."""
    w, h = 520, 64
    return {"name": name, "components": [rect(0.5, 0.5, 0, y, w, h), base([1, 1, 1, 0.08], 20), {"type": "Button", "fields": {"onClick": [bind(PM, "PauseMenuScript", op)]}}],
            "children": [label("Label", text, 0, 0.5, 24 + (w - 24 - 80) / 2, 0, w - 24 - 80, h, 24, align=3),
                         {"name": "TickBox", "components": [rect(1, 0.5, -44, 0, 40, 40), base([1, 1, 1, 0.15], 10)]},
                         {"name": tick, "active": tick == "ButtonsTick", "components": [rect(1, 0.5, -44, 0, 40, 40), base(ACCENT, 10)],
                          "children": [icon("check", 30, 30)]}]}


def level_canvas(title, objective_text, hud):
    """A level's canvas: the HUD, the end banners, the objective dialog (shown first), the pause
    menu, both outcome screens and the please-wait overlay."""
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
        hud, label("LevelEnd", "Level complete", 0.5, 0.5, 0, 150, 700, 100, 56, enabled=False),
        label("LevelFailed", "Level failed", 0.5, 0.5, 0, 150, 700, 100, 56, enabled=False),
        objective, pause, complete, fail, wait]}
