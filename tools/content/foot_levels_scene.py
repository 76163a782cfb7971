"""The pieces of the on-foot bus levels: the walkers (the policeman, the
hotel's driver and valet) with their boarding triggers and follow cameras,
the dancer, the traffic, the hotel bay, the valet's stand and hand-over, the
final parking spot, and the controls and dialogs these levels add to the bus
HUD. foot_levels.py puts them on the city with the bus levels' own pieces."""
import copy
import math

import bus_levels_scene as S
import bus_levels_ui as ui
import city_traffic as CT
import traffic_prefabs as T
import ui_kit as kit

HUD = "Canvas/Hud"
# The walkers' controls, shown and hidden together by the scripts' joystick
# fields: the joystick and a pause button of their own, since stepping out
# hides the driving controls and the HUD's pause button with them.
ON_FOOT = HUD + "/OnFoot"
JOYSTICK = ON_FOOT + "/JoyStick"
EXIT = HUD + "/ExitButton"
ENTER = HUD + "/EnterButton"
ENTER_VALET = HUD + "/EnterValetButton"
STOP_CAR = CT.STOP_CAR
# The dial sits where the kit puts it in every level, inside a screen-wide
# holder that is one of the game buttons: so it waits for the objective's OK
# and goes at the end like the other controls, while stepping out hides the
# dial itself, which stays hidden once the walker boards again.
GAUGES = HUD + "/Gauges"
SPEEDOMETER = GAUGES + "/Speedometer"
# The driving controls hidden and shown together, the dial's holder and the
# exit button with them (the mission scripts show and hide that one too).
GAME_BUTTONS = [b for b in ui.GAME_BUTTONS if b != kit.SP] + [GAUGES, EXIT]
WALK_SPEED = 3.2
HIDDEN = (0, -50, 0)  # where the walkers wait while inactive, below the town


def rnd(v):
    return S.rnd(v)


def physics():
    return {"ignoreLayerCollisions": CT.ignored_layers()}


# ---- buses ------------------------------------------------------------------------------------

def exit_point(n):
    """Beside bus n's front door, on its kerb side, clear of the bus's side."""
    return (S.DOOR_SIDE + 0.55, 0.0, S.FRONT_DOORS[n - 1])


def fit_buses(cars, beacons=False):
    """Each bus: its "sitcar" collider on its own layer, the stop zones that keep traffic off it,
    the marker where the walker steps out, and (hotel) the beacon that turns while it stands parked."""
    for n, bus in enumerate(cars["children"], start=1):
        kids = CT.fit_bus(bus, n)
        kids.append({"name": "ExitPoint", "transform": {"position": rnd(exit_point(n))}})
        if beacons:
            kids.append(beacon())
    return cars


def beacon():
    v, t = S.box_mesh(0.5, 0.12, 0.12, 0)
    return {"name": "ParkedBeacon", "transform": {"position": [0, 3.45, 0]}, "children": [
        {"name": "Blade", "transform": {"position": [0, 0, 0]}, "components": [
            {"type": "MeshRenderer", "fields": {"meshData": {"vertices": [rnd(p) for p in v], "indices": t},
                                                "materials": [{"name": "GuideYellow"}], "castShadows": False}}]}]}


# ---- walkers ----------------------------------------------------------------------------------

def walker(prefab, name, tag, enter_button, camera_depth=2):
    """A person the player walks with the joystick, seen by its own follow camera (its child
    "Harry"), boarding again through the trigger on its child "Boarding"."""
    return {"prefab": "prefabs/person_%s.json" % prefab, "name": name, "tag": tag, "active": False,
            "transform": {"position": list(HIDDEN)},
            "components": [{"type": "CharacterMotor", "fields": {"speed": WALK_SPEED, "camera": name + "/Harry",
                                                                 "joystick": JOYSTICK}}],
            "children": [
                {"name": "Harry", "transform": {"position": [0, 2.6, -5.5]},
                 "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClip": 1500, "depth": camera_depth}},
                                {"type": "SmoothFollow", "fields": {"target": name, "distance": 5.5, "height": 2.6,
                                                                    "lookHeight": 1.3, "headingDamping": 2}}]},
                {"name": "Boarding", "layer": T.BOARDING_LAYER, "transform": {"position": [0, 1, 0]},
                 "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2.5, 2, 2.5]}},
                                {"type": "PlayerSitInCar", "fields": {"player": name, "enterCarButton": enter_button,
                                                                      "joystick": ON_FOOT, "exitButton": EXIT}}]}]}


def dancer():
    """The policeman who dances at the end: his animator starts in the dance and stays in it."""
    return {"prefab": "prefabs/person_policeman.json", "name": "FakePoliceMan", "active": False,
            "transform": {"position": list(HIDDEN)},
            "overrides": [{"path": "", "component": "Animator",
                           "fields": {"defaultState": "dance", "states": [{"name": "dance", "clip": "dance"}]}}]}


def exit_car_script(player, animator, fake, dance_dialog, dance_sound="DanceSound"):
    f = {}
    for n in range(1, 6):
        f["playerPos%d" % n] = "Cars/Bus%d/ExitPoint" % n
    f["player"] = player
    f["joystick"] = ON_FOOT
    for n in range(1, 6):
        f["carKinematic%d" % n] = "Cars/Bus%d" % n
    f.update({"exitCarButton": EXIT, "PlayerAnimator": animator, "FakePoliceMan": fake, "MyJoystick": ON_FOOT,
              "GPsound": "GPSound", "Dancesound": dance_sound, "DanceDialog": dance_dialog, "speedmeter": SPEEDOMETER})
    return {"name": "Missions", "components": [{"type": "ExitCarScript", "fields": f}]}


def pointer():
    """An arrow over the selected bus, so that a player on foot finds it again."""
    v, t = S.arrow_mesh(0.8)
    return {"name": "BusPointer", "transform": {"position": [0, 5.2, 0], "rotation": [0, 0, 90]},
            "components": [{"type": "CarPointerScript"}],
            "children": [{"name": "Arrow", "transform": {"rotation": [0, 0, -90]}, "components": [
                {"type": "MeshRenderer", "fields": {"meshData": {"vertices": [rnd(p) for p in v], "indices": t},
                                                    "materials": [{"name": "GuideYellow"}], "castShadows": False}}]}]}


# ---- traffic ----------------------------------------------------------------------------------

traffic = CT.objects
loop_from = CT.loop_from


# ---- the hotel --------------------------------------------------------------------------------

BAY_WIDTH = 2.6   # narrower than the door markers' distance, so the walker never stands in it
BAY_LENGTH = 14


def guide_frame(mats, name, w, l, position, yaw, active=True):
    v, t = S.frame_outline(w, l, 0.22, 0.02)
    return S.mesh(name, v, t, S.guide_material(mats), position, (0, yaw, 0), active)


def hover_arrow(mats, name, position, active=True):
    v, t = S.arrow_mesh(1.1)
    return S.mesh(name, v, t, S.guide_material(mats), position, (0, 0, 0), active)


def chevron_path(mats, name, points, active):
    """Flat chevrons along a walk on the pavement."""
    kids = []
    for i in range(len(points) - 1):
        a, b = points[i], points[i + 1]
        d = math.hypot(b[0] - a[0], b[2] - a[2])
        n = max(1, int(d / 1.6))
        yaw = S.yaw_of(b[0] - a[0], b[2] - a[2])
        for k in range(n):
            t = (k + 0.5) / n
            p = (a[0] + (b[0] - a[0]) * t, a[1] + 0.03, a[2] + (b[2] - a[2]) * t)
            kids.append({"name": "Chevron%d" % (len(kids) + 1), "transform": {"position": rnd(p), "rotation": [0, round(yaw + 45, 2), 0], "scale": [0.4, 0.02, 0.4]},
                         "components": [{"type": "MeshRenderer", "fields": {"shape": 0, "castShadows": False, "materials": [{"name": S.guide_material(mats)}]}}]})
    o = {"name": name, "children": kids}
    if not active:
        o["active"] = False
    return o


def hotel_bay(mats, drop, yaw):
    centre = (drop[0], drop[1] + 1.5, drop[2])
    return {"name": "HotelBay", "layer": T.BAY_LAYER, "transform": {"position": rnd(centre), "rotation": [0, yaw, 0]},
            "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [BAY_WIDTH, 3, BAY_LENGTH]}},
                           {"type": "HotelParkingScript", "fields": {
                               "parkingimage": HUD + "/ParkingBar", **{"car%d" % n: "Cars/Bus%d" % n for n in range(1, 6)},
                               "parkingimageobject": "HotelBay/Frame", "exitcarbutton": EXIT,
                               "hotelparkingpath": "Guides/ToHotel", "hotelparkingobjectivedialouge": "Canvas/HotelObjective",
                               "parkingboypath": "Guides/ToValet"}}],
            "children": [guide_frame(mats, "Frame", 3.0, BAY_LENGTH, (0, -1.5 + 0.17, 0), 0)]}


def person_at(prefab, name, position, yaw, active=True):
    o = {"prefab": "prefabs/person_%s.json" % prefab, "name": name, "transform": {"position": rnd(position), "rotation": [0, round(yaw, 2), 0]}}
    if not active:
        o["active"] = False
    return o


def key_mesh(mats, name, position):
    """The bus's key on its tag, in the accent yellow: it has to read against the pale pavement
    from the hand-over camera four metres off."""
    v, t = S.box_mesh(0.06, 0.14, 0.03, 0)
    return S.mesh(name, v, t, mats.use("KeyTag", kit.rgba(kit.ACCENT_HEX), [0.3, 0.22, 0.04, 1]), position, (0, 0, 0), False)


# The people kit's figure (tools/content/models/people.py): shoulder pivot
# height and half width for a 1.78 m figure, upper arm and forearm (to the
# palm's middle) lengths; each build scales heights by its height and widths by
# its breadth.
PEOPLE_BUILDS = {"driver": (1.78, 1.05), "valet": (1.76, 0.95)}
SHOULDER_Y, SHOULDER_X, UPPER_ARM, FOREARM = 1.43, 0.24, 0.29, 0.29
REACH = (-50, -30)   # the reaching arm's upper arm and forearm turns about x (forward)
KEY_DROP = 0.05      # the key hangs this far below the palm's middle


def palm(build):
    """Where a figure's reaching palm is, in its own frame: (out to the side, up, forward)."""
    h, w = PEOPLE_BUILDS[build]
    s = h / 1.78
    up, fore = math.radians(-REACH[0]), math.radians(-REACH[0] - REACH[1])
    y = SHOULDER_Y * s - UPPER_ARM * s * math.cos(up) - FOREARM * s * math.cos(fore)
    z = UPPER_ARM * s * math.sin(up) + FOREARM * s * math.sin(fore)
    return (SHOULDER_X * w * s, y, z)


def handing_pose(model, side, times, out_first):
    """The figure's animator holding one arm out for the key: out from the start and down
    again from times[1] to times[2] (the giver), or up from times[0] to times[1] and held
    (the taker); the other arm hangs as at rest."""
    other = "R" if side == "L" else "L"
    rest_z = -5 if side == "L" else 5
    arm = "%s/Hips/Torso/UpperArm" % model
    down = [(0, 0, rest_z), (-10, 0, 0)]
    out = [(REACH[0], 0, 0), (REACH[1], 0, 0)]
    tracks = []
    for i, part in enumerate((arm + side, arm + side + "/Forearm" + side)):
        if out_first:
            keys = [[0] + list(out[i]), [times[1]] + list(out[i]), [times[2]] + list(down[i])]
        else:
            keys = [[0] + list(down[i]), [times[0]] + list(down[i]), [times[1]] + list(out[i])]
        tracks.append({"path": part, "property": "rotation", "keys": keys})
    for i, part in enumerate((arm + other, arm + other + "/Forearm" + other)):
        tracks.append({"path": part, "property": "rotation", "keys": [[0, down[i][0], 0, -rest_z if i == 0 else 0]]})
    return {"path": "", "component": "Animator", "fields": {
        "defaultState": "handover", "states": [{"name": "handover", "clip": "handover"}],
        "clips": [{"name": "handover", "loop": False, "tracks": tracks}]}}


def valet_stand(mats, valet, facing):
    """The meeting volume at the valet (disabled until the objective's OK), the valet waiting there,
    the arrow over him, and the hand-over scene with its camera and the key in each hand."""
    vx, vy, vz = valet
    a = math.radians(facing)
    fx, fz = math.sin(a), math.cos(a)     # from the valet towards the road
    rx, rz = fz, -fx
    meet = {"name": "ValetMeeting", "transform": {"position": rnd((vx, vy + 1, vz))},
            "components": [{"type": "BoxCollider", "enabled": False, "fields": {"isTrigger": True, "size": [3.0, 2.0, 3.0]}},
                           {"type": "ParkingboyScript", "fields": {
                               "fakeparkingboy": "ValetMeeting/Waiting", "parkingboyoriginal": "Parkingboy", "myplayer": "Businessman",
                               "parkingboydialouge": "Canvas/ValetDialog", "parkingboypath": "Guides/ToValet",
                               "finalparkingpath": "Guides/ToFinal", "arrow": "ValetMeeting/Arrow",
                               "parkingcharacters": "HandOver", "parkingcamera": "HandOver/HandOverCamera",
                               "maincamerahandle": "Main Camera", "businessmankey": "HandOver/DriverKey",
                               "valletboykey": "HandOver/ValetKey", "joystick": ON_FOOT}}],
            "children": [person_at("valet", "Waiting", (0, -1, 0), facing),
                         hover_arrow(mats, "Arrow", (0, 2.4, 0), active=False)]}
    # The two face each other a metre apart, side on to the camera, which
    # stands on the driver's left and the valet's right: the arms that pass
    # the key. Each key hangs from its holder's palm at the reach.
    d = (vx + fx * 1.6, vy, vz + fz * 1.6)
    v = (vx + fx * 0.6, vy, vz + fz * 0.6)
    dp = palm("driver")
    vp = palm("valet")
    cam = (vx + fx * 1.1 + rx * 4.2, vy + 1.7, vz + fz * 1.1 + rz * 4.2)
    look = (vx + fx * 1.1, vy + 1.2, vz + fz * 1.1)
    driver = person_at("driver", "HandDriver", d, facing + 180)
    driver["overrides"] = [handing_pose("PersonDriver", "L", (0, 1.4, 2.0), out_first=True)]
    valet = person_at("valet", "HandValet", v, facing)
    valet["overrides"] = [handing_pose("PersonValet", "R", (0.6, 1.1, None), out_first=False)]
    hand_over = {"name": "HandOver", "active": False, "children": [
        driver, valet,
        key_mesh(mats, "DriverKey", (d[0] - fx * dp[2] + rx * dp[0], d[1] + dp[1] - KEY_DROP, d[2] - fz * dp[2] + rz * dp[0])),
        key_mesh(mats, "ValetKey", (v[0] + fx * vp[2] + rx * vp[0], v[1] + vp[1] - KEY_DROP, v[2] + fz * vp[2] + rz * vp[0])),
        {"name": "HandOverCamera", "tag": "MainCamera", "active": False, "transform": {"position": rnd(cam), "rotation": S.look_rotation(cam, look)},
         "components": [{"type": "Camera", "fields": {"fieldOfView": 45, "farClip": 1500, "depth": 3}}]}]}
    return meet, hand_over


def final_spot(mats, stop):
    """The final parking spot in a bus bay, its guide (the child "parking path") and the beacon of each bus."""
    p, yaw = stop["position"], stop["heading"]
    return {"name": "FinalSpot", "layer": T.BAY_LAYER, "transform": {"position": rnd((p[0], p[1] + 1.5, p[2])), "rotation": [0, yaw, 0]},
            "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [2.6, 3, 14]}},
                           {"type": "Hotelfinallparking", "fields": {
                               "parkingimage": HUD + "/FinalBar", **{"car%d" % n: "Cars/Bus%d" % n for n in range(1, 6)},
                               **{"car%dcom" % n: "Cars/Bus%d/ParkedBeacon" % n for n in range(1, 6)}}}],
            "children": [{"name": "parking path", "children": [guide_frame(mats, "Frame", 3.0, 14, (0, -1.5 + 0.02, 0), 0)]}]}


# ---- the HUD and dialogs ------------------------------------------------------------------------

def joystick():
    return {"name": "JoyStick", "components": [ui.rect(0, 0, 230, ui.B + 150, 240, 240),
            {"type": "Image", "fields": {"sprite": "ui/joystick_base", "color": [1, 1, 1, 0.85]}}, {"type": "Joystick"}],
            "children": [{"name": "Knob", "components": [ui.rect(0.5, 0.5, 0, 0, 100, 100),
                                                         {"type": "Image", "fields": {"sprite": "ui/joystick_knob", "raycastTarget": False}}]}]}


def hud_buttons(stop_car=False, valet=False, enter_target="Policeman/Boarding"):
    # fit_canvas adds the pause button, a copy of the HUD's own.
    kids = [{"name": "OnFoot", "active": False, "components": [ui.rect(0, 0, 0, 0, 0, 0, True)], "children": [joystick()]}]
    ex = ui.icon_button("ExitButton", "exit", 1, 0.5, -ui.E - 56, 110, [ui.bind("Missions", "ExitCarScript", "ExitCarClicked")], size=104)
    kids.append(ex)
    en = ui.icon_button("EnterButton", "enter", 1, 0.5, -ui.E - 56, 110, [ui.bind(enter_target, "PlayerSitInCar", "EnterButtonClicked")], size=104)
    en["active"] = False
    en["components"][1] = ui.base(ui.ACCENT, 0)
    kids.append(en)
    if valet:
        ev = ui.icon_button("EnterValetButton", "enter", 1, 0.5, -ui.E - 56, 110, [ui.bind("Parkingboy/Boarding", "PlayerSitInCar", "EnterButtonClicked")], size=104)
        ev["active"] = False
        ev["components"][1] = ui.base(ui.ACCENT, 0)
        kids.append(ev)
    if stop_car:
        # One button for every car: whichever the bus reached last.
        sc = ui.icon_button("StopCarButton", "stop_car", 1, 0, -ui.E - 128 - 24 - 48 - 96 - 40, ui.B + 140,
                            [ui.bind("Traffic/Car01", "TrafficStop", "StopCarClicked")], size=120)
        sc["active"] = False
        sc["components"][1] = {"type": "Image", "fields": {"sprite": "ui/round", "color": [0.898, 0.224, 0.208, 1]}}
        kids.append(sc)
    return kids


def dialog(name, title, text, ok_bindings, yes_no=None):
    kids = [ui.label("Title", title, 0.5, 0.5, 0, 140, 600, 60, 36), ui.label("Text", text, 0.5, 0.5, 0, 30, 640, 120, 24)]
    if yes_no:
        kids.append(ui.button("Yes", "Yes", 0.5, 0.5, -120, -120, yes_no[0]))
        kids.append(ui.button("No", "No", 0.5, 0.5, 120, -120, yes_no[1]))
    else:
        kids.append(ui.button("Ok", "OK", 0.5, 0.5, 0, -120, ok_bindings))
    return ui.panel(name, False, kids)


def fit_canvas(canvas, extra_hud, dialogs):
    hud = canvas["children"][0]
    at = [k["name"] for k in hud["children"]].index("Speedometer")
    hud["children"][at] = {"name": "Gauges", "components": [ui.rect(0, 0, 0, 0, 0, 0, True)],
                           "children": [kit.speedometer(SPEEDOMETER)]}
    for kid in hud["children"]:
        if kid["name"] in ("ParkingBar", "FinalBar"):
            # Shown by the bays through the Image's flag.
            kid.pop("active", None)
            kid["components"][1]["enabled"] = False
            kid["children"] = []
    pause = next(k for k in hud["children"] if k["name"] == "PauseButton")
    for kid in extra_hud:
        if kid["name"] == "OnFoot":
            kid["children"].append(copy.deepcopy(pause))
    hud["children"] += extra_hud
    # Dialogs above the HUD, below the pause and outcome screens.
    canvas["children"][3:3] = dialogs
    return canvas
