"""The pieces of a bus level scene: the buses and the roster, the cameras, the
stops (bay, guides, passengers, end trigger, parking camera), the checkpoint
chain with the time-trial clock, and the level's screens. bus_levels.py puts
them on the city; this module knows nothing of the city's streets."""
import math

import bus_levels_ui as ui

R = 3  # decimals kept in positions, so the files are stable and readable

PASSENGER_LAYER = 9  # walking people and their end triggers: no contact with the buses on layer 0
WALK_SPEED = 1.4
# Where the buses' front doors are along the bus (metres ahead of its origin,
# buses 1 to 5) and how far the door's sill stands out from its centre line.
FRONT_DOORS = [4.55, 5.2, 4.12, 5.45, 5.55]
DOOR_SIDE = 1.245
BUS_LENGTHS = [10.1, 11.6, 9.4, 12.4, 12.6]


def rnd(v):
    return [round(float(c), R) + 0.0 for c in v]


def yaw_of(dx, dz):
    return math.degrees(math.atan2(dx, dz))


def local_to_world(origin, yaw, p):
    """A point given in a frame at `origin` turned by `yaw` degrees (x right, z forward)."""
    a = math.radians(yaw)
    x, y, z = p
    return (origin[0] + x * math.cos(a) + z * math.sin(a), origin[1] + y, origin[2] - x * math.sin(a) + z * math.cos(a))


def look_rotation(frm, to):
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    return [round(math.degrees(math.atan2(-dy, math.hypot(dx, dz))), 2), round(yaw_of(dx, dz), 2), 0]


class Materials:
    def __init__(self):
        self.items = {}

    def use(self, name, colour, emission=None):
        m = {"name": name, "color": colour}
        if emission:
            m["emissionColor"] = emission
        self.items[name] = m
        return name

    def library(self):
        return {"name": "Materials", "components": [{"type": "MaterialLibrary", "fields": {"materials": [self.items[k] for k in sorted(self.items)]}}]}


def guide_material(mats):
    """The guides' yellow (the UI's accent) with a faint glow."""
    return mats.use("GuideYellow", ui.ACCENT, [0.55, 0.4, 0.05, 1])


def mesh(name, verts, tris, material, position=(0, 0, 0), rotation=(0, 0, 0), active=True):
    o = {"name": name, "transform": {"position": rnd(position), "rotation": rnd(rotation)},
         "components": [{"type": "MeshRenderer", "fields": {
             "meshData": {"vertices": [rnd(v) for v in verts], "indices": tris}, "materials": [{"name": material}]}}]}
    if not active:
        o["active"] = False
    return o


def quad_strip(points_inner, points_outer, y):
    """Quads between two polylines at height y, front face up."""
    verts, tris = [], []
    for a, b in zip(points_inner, points_outer):
        verts.append((a[0], y, a[1]))
        verts.append((b[0], y, b[1]))
    for i in range(len(points_inner) - 1):
        a, b, c, d = 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3
        tris += [a, c, d, a, d, b]
    return verts, tris


def frame_outline(w, l, t, y):
    """A rectangular frame w x l (x, z) of line width t, as four quads, front up."""
    hw, hl = w / 2, l / 2
    verts, tris = [], []
    def quad(x0, z0, x1, z1):
        n = len(verts)
        verts.extend([(x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1)])
        tris.extend([n, n + 3, n + 2, n, n + 2, n + 1])
    quad(-hw, -hl, hw, -hl + t)
    quad(-hw, hl - t, hw, hl)
    quad(-hw, -hl + t, -hw + t, hl - t)
    quad(hw - t, -hl + t, hw, hl - t)
    return verts, tris


def arrow_mesh(size):
    """A chevron pointing down, standing upright, seen from both sides."""
    s = size
    pts = [(-s, s), (0, 0), (s, s), (s * 0.55, s), (0, s * 0.45), (-s * 0.55, s)]
    verts = [(x, y, 0) for x, y in pts]
    tris = [0, 1, 5, 1, 4, 5, 1, 2, 3, 1, 3, 4]
    back = []
    for i in range(0, len(tris), 3):
        back += [tris[i], tris[i + 2], tris[i + 1]]
    return verts, tris + back


def box_mesh(sx, sy, sz, cy=0.0):
    hx, hy, hz = sx / 2, sy / 2, sz / 2
    verts, tris = [], []
    faces = [((1, 0, 0), (0, 0, 1), (0, 1, 0)), ((-1, 0, 0), (0, 0, -1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, 1)), ((0, -1, 0), (1, 0, 0), (0, 0, -1)),
             ((0, 0, 1), (-1, 0, 0), (0, 1, 0)), ((0, 0, -1), (1, 0, 0), (0, 1, 0))]
    for n, u, v in faces:
        c = (n[0] * hx, n[1] * hy + cy, n[2] * hz)
        ux, uy, uz = u[0] * hx, u[1] * hy, u[2] * hz
        vx, vy, vz = v[0] * hx, v[1] * hy, v[2] * hz
        k = len(verts)
        verts += [(c[0] - ux - vx, c[1] - uy - vy, c[2] - uz - vz), (c[0] + ux - vx, c[1] + uy - vy, c[2] + uz - vz),
                  (c[0] + ux + vx, c[1] + uy + vy, c[2] + uz + vz), (c[0] - ux + vx, c[1] - uy + vy, c[2] - uz + vz)]
        tris += [k, k + 2, k + 1, k, k + 3, k + 2]
    return verts, tris


def person(prefab, name, position, yaw, walk_to=None):
    """A person of the people kit; one who walks gets a disabled PathMover along `walk_to`."""
    o = {"prefab": "prefabs/person_%s.json" % prefab, "name": name, "tag": "passengers", "layer": PASSENGER_LAYER,
         "transform": {"position": rnd(position), "rotation": [0, round(yaw, 2), 0]}}
    if walk_to:
        o["components"] = [{"type": "PathMover", "enabled": False, "fields": {
            "points": [rnd(p) for p in [position] + walk_to], "speed": WALK_SPEED, "turnSpeed": 540}}]
    return o


def buses(start, yaw):
    kids = []
    for n in range(1, 6):
        kids.append({"prefab": "prefabs/bus%d.json" % n, "name": "Bus%d" % n, "active": False,
                     "transform": {"position": rnd(start), "rotation": [0, round(yaw, 2), 0]},
                     "overrides": [{"path": "", "component": "VehicleNitro",
                                    "fields": {"MainCameraController": "Main Camera", "startLook": 60, "EndLook": 75}}]})
    return {"name": "Cars", "tag": "Cars", "children": kids}


def roster():
    return {"name": "Roster", "components": [
        {"type": "VehicleManagerScript", "fields": {"Cars": ["Cars/Bus%d" % n for n in range(1, 6)]}},
        {"type": "VehicleManager", "fields": {"cameraController": "Main Camera", "vehicles": [None] * 5,
                                              "previousVehicleKey": 0, "nextVehicleKey": 0, "alternateNextVehicleKey": 0}},
        {"type": "VehicleStandardInput", "fields": {"continuousForwardAndReverse": True, "cameramaxval": 14,
                                                    "cameraminval": 8, "drifton": "Canvas/Hud/Drift/On"}}]}


def main_camera(start, yaw, children=None):
    back = local_to_world(start, yaw, (0, 5, -14))
    o = {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": rnd(back), "rotation": [15, round(yaw, 2), 0]},
         "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClip": 1500}},
                        {"type": "VehicleCameraController", "fields": {"mode": 1, "changeCameraKey": 99}}]}
    if children:
        o["children"] = children
    return o


def time_trial_clock(seconds):
    """The trial's clock: a 3D text in front of the driving camera, high in the view, 0.3 m a line at 4 m
    (digits about 33 px tall at 720 lines with the 60 degree view)."""
    return {"name": "TimeTrialClock", "transform": {"position": [0, 1.45, 4]},
            "components": [{"type": "TextMesh", "fields": {"text": "", "characterSize": 0.3, "anchor": 4, "alignment": 1,
                                                           "color": ui.ACCENT}},
                           {"type": "TimeTrialScript", "fields": {"leveltime": seconds}}]}


class Stop:
    """A bay: its centre on the road, the yaw of the buses parked in it, the kerb
    side (+x of that frame), its trigger size, and where its people stand."""
    def __init__(self, centre, yaw, trigger, shelter):
        self.centre = centre      # (x, y, z) of the bay's centre, on the road
        self.yaw = yaw
        self.trigger = trigger    # (width, length) of the trigger volume
        self.shelter = shelter    # bay-local (x, z) of the boarding point

    def at(self, p):
        return local_to_world(self.centre, self.yaw, p)


def door_point(bus_index_free=True):
    """Bay-local point beside the front door of every bus: buses stand at the bay's centre."""
    return (DOOR_SIDE + 0.3, 0.0, sum(FRONT_DOORS) / len(FRONT_DOORS))


END_TRIGGER = (0.8, 2.0, 2.8)  # x, y, z size: wide enough along the bus for every bus's front door


def stop_objects(mats, stop, name, final, cam_name, people, script_fields, active=True):
    """The bay object (child 0 the guide, "arrow", "Characters"), its end trigger and parking camera."""
    w, l = stop.trigger
    guide_v, guide_t = frame_outline(3.0, l, 0.25, 0.02)
    arrow_v, arrow_t = arrow_mesh(1.3)
    accent = guide_material(mats)
    door = door_point()
    sx, sz = stop.shelter
    if final:
        # Out of the door, across the pavement and on past the shelter.
        start = door
        walk = [(sx - 0.6, 0, door[2] - 1.5), (sx + 0.4, 0, door[2] - 5.5)]
    else:
        start = (sx, 0, sz)
        walk = [(door[0] + 0.5, 0, door[2] - 0.6), (door[0], 0, door[2])]
    end_local = walk[-1]
    chars = [person(people[0], "Passenger", stop.at(start), stop.yaw + (180 if final else 0),
                    [stop.at(p) for p in walk])]
    for i, kind in enumerate(people[1:]):
        chars.append(person(kind, "Waiting%d" % (i + 1), stop.at((sx + 0.7, 0, sz - 1.3 - 1.1 * i)), stop.yaw - 90))
    characters = {"name": "Characters", "children": chars}
    if final:
        characters["active"] = False
    bay = {"name": name, "transform": {"position": rnd((stop.centre[0], stop.centre[1] + 1.5, stop.centre[2])), "rotation": [0, round(stop.yaw, 2), 0]},
           "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": rnd((w, 3.0, l))}},
                          {"type": "FinalPositionScript" if final else "ParkingPositionScript", "fields": script_fields}],
           "children": [mesh("Guide", guide_v, guide_t, accent, (0, -1.5 + 0.035, 0)),
                        mesh("arrow", arrow_v, arrow_t, accent, (0, 3.4, 0)),
                        characters]}
    if not active:
        bay["active"] = False
    end = {"name": name + "End", "layer": PASSENGER_LAYER,
           "transform": {"position": rnd(stop.at((end_local[0], 1.0, end_local[2]))), "rotation": [0, round(stop.yaw, 2), 0]},
           "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": list(END_TRIGGER)}},
                          {"type": "PassengerEndPositionFinalPosition" if final else "PassengerEndPosition"}]}
    # The parking camera hangs high over the kerb ahead of the bus, clear of the shop fronts and
    # their awnings, and looks back down at the front door and the shelter.
    cam_at = stop.at((2.2, 7.0, 16))
    look_at = stop.at((1.0, 0.8, 2.5))
    cam = {"name": cam_name, "tag": "MainCamera", "active": False,
           "transform": {"position": rnd(cam_at), "rotation": look_rotation(cam_at, look_at)},
           "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "farClip": 1500}}]}
    return bay, end, cam


def checkpoint(mats, name, centre, yaw, active, width=8.0):
    """An arch across the street with a trigger between its posts (the script on the child "Gate")."""
    post = mats.use("CheckpointPost", [0.118, 0.165, 0.227, 1])
    band = mats.use("CheckpointBand", [0.2, 0.75, 0.35, 1], [0.1, 0.45, 0.18, 1])
    hw = width / 2
    pv, pt = box_mesh(0.35, 5.0, 0.35, 2.5)
    bv, bt = box_mesh(width + 0.35, 0.8, 0.25, 0)
    o = {"name": name, "transform": {"position": rnd(centre), "rotation": [0, round(yaw, 2), 0]},
         "children": [mesh("PostL", pv, pt, post, (-hw, 0, 0)), mesh("PostR", pv, pt, post, (hw, 0, 0)),
                      mesh("Band", bv, bt, band, (0, 4.6, 0)),
                      {"name": "Gate", "transform": {"position": [0, 2, 0]},
                       "components": [{"type": "BoxCollider", "fields": {"isTrigger": True, "size": [width, 4, 2]}},
                                      {"type": "CheckPointScript"},
                                      {"type": "AudioSource", "fields": {"clip": "checkpointsound", "playOnEnable": False}}]}]}
    if not active:
        o["active"] = False
    return o


def audio_objects():
    return [ui.audio("buttonclick", "buttonclick"), ui.audio("GPSound", "level_music", True, True),
            ui.audio("LevelCompleteSound", "LevelCompleteSound"), ui.audio("LevelFailsound", "LevelFailsound")]
