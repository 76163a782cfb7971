#!/usr/bin/env python3
"""Writes content/prefabs/ballrun/*.json, the ball-run kit's prefabs, from the
models of tools/content/models/ballrun.py.

Child order is part of each prefab's contract with the ball scripts, which
reach parts by index:
- coin: child 0 the pick-up effect (inactive until the pick-up), child 1 the
  spinning coin mesh; the root's box collider is the trigger.
- laser switch: child 0 its camera, child 1 the laser (animator bool
  "islazer"), child 2 the glow that the emission behaviour lights.
- hurdle: child 0 the block whose rigid body falls once gravity is on.
- jet path: child 0 carries the (disabled) animator that flies the platform.
- hammer: `Pivot/Head` carries the trigger and its `HammerScript` (its `cam`
  is the scene's: set it with an override).
- ball: child 0 the camera anchor, then "pivot".
Tiles put their origin in the middle of their 4 m cell on the running
surface; their `Surface` node is the mesh collider.

    python3 tools/content/ballrun_prefabs.py
"""
import json
import math
import os

M = "models/"


def obj(name, pos=None, rot=None, comps=None, children=None, tag=None, active=True):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    t = {}
    if pos is not None:
        t["position"] = [round(c, 4) for c in pos]
    if rot is not None:
        t["rotation"] = [round(c, 4) for c in rot]
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def comp(kind, enabled=True, **fields):
    c = {"type": kind}
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def mesh(file, part, materials=None):
    f = {"mesh": M + file + "#" + part}
    if materials:
        f["materials"] = [{"name": n} for n in materials]
    return comp("MeshRenderer", **f)


def box(size, center=(0, 0, 0), trigger=False):
    f = {"size": list(size), "center": list(center)}
    if trigger:
        f["isTrigger"] = True
    return comp("BoxCollider", **f)


# The ball looks: the ball change swaps the ball's material for another of these.
BALL_LOOKS = [
    ("ball_candy", "BallCandy", "#F28AB2", [0.12, 0.03, 0.06]),
    ("ball_sky", "BallSky", "#7FD3E8", [0.03, 0.09, 0.12]),
    ("ball_lemon", "BallLemon", "#FFD36E", [0.14, 0.1, 0.02]),
    ("ball_grape", "BallGrape", "#B39DDB", [0.07, 0.04, 0.12]),
    ("ball_neon", "BallNeon", "#E040FB", [0.35, 0.05, 0.4]),
]


def ball_library():
    return comp("MaterialLibrary", materials=[
        {"name": mat, "color": col, "emissionColor": em + [1]} for _, mat, col, em in BALL_LOOKS])


def tile(name, model, node):
    return {"object": obj(name, comps=[comp("Model", path=M + model, meshColliders=[node + "/Surface"])])}


def ball(mat):
    return {"object": obj("Ball", tag="Player", comps=[
        mesh("ballrun_ball.glb", "Ball", [mat]),
        comp("SphereCollider", radius=0.5),
        # The ball's own trigger volume, a little larger: coins, pads and gates report through it.
        comp("SphereCollider", radius=0.55, isTrigger=True),
        comp("RigidBody", mass=1.0, drag=0.05, angularDrag=0.3, maxAngularVelocity=60.0, interpolation=1),
        ball_library(),
    ], children=[
        obj("CamAnchor", pos=(0, 2.5, -5.5)),
        obj("pivot"),
    ])}


def coin():
    burst = comp("ParticleBurst", count=24, speed=3.5, speedVariation=0.5, spread=180, lifetime=0.6,
                 lifetimeVariation=0.3, gravity=5, startSize=0.22, endSize=0.0,
                 startColor=[1, 0.92, 0.3, 1], endColor=[1, 0.5, 0.1, 0], playOnEnable=True, seed=7)
    return {"object": obj("Coin", tag="Coins", comps=[box((0.9, 0.9, 0.9), (0, 0.8, 0), trigger=True)], children=[
        obj("PickupEffect", pos=(0, 0.8, 0), active=False, comps=[burst]),
        # Pitched 90 degrees, the world-z spin of `rotate` turns the coin about the vertical.
        obj("Spin", pos=(0, 0.8, 0), rot=(90, 0, 0), comps=[mesh("ballrun_coin.glb", "Coin"), comp("rotate", speed=180)]),
    ])}


def crate():
    return {"object": obj("Crate", tag="crate", comps=[
        mesh("ballrun_crate.glb", "Crate"), box((1, 1, 1)),
        # Held in place until the ball change releases it.
        comp("RigidBody", mass=8.0, isKinematic=True)])}


def rail():
    return {"object": obj("Rail", comps=[comp("Model", path=M + "ballrun_rail.glb"),
                                         box((0.16, 0.4, 4.0), (0, 0.2, 0))])}


def rail_bend():
    return {"object": obj("RailBend", comps=[comp("Model", path=M + "ballrun_rail_bend.glb",
                                                  meshColliders=["RailBend/Bar"])])}


def swing_keys(amplitude, period, steps=12):
    """A pendulum: sine-shaped Euler keys about Z over one period."""
    return [[round(period * i / steps, 4), 0, 0, round(amplitude * math.sin(2 * math.pi * i / steps), 3)]
            for i in range(steps + 1)]


def laser_gate():
    laser_anim = comp("Animator", parameters=["islazer"], defaultState="idle", states=[
        {"name": "idle", "clip": "hum", "transitions": [{"to": "fire", "when": ["islazer"]}]},
        {"name": "fire", "clip": "fire", "transitions": [{"to": "idle", "when": ["!islazer"]}]},
    ], clips=[
        {"name": "hum", "loop": True, "length": 0.8, "tracks": [
            {"path": "", "property": "scale", "keys": [[0, 1, 1, 1], [0.4, 1, 1.35, 1.35], [0.8, 1, 1, 1]]},
            {"path": "", "property": "color", "name": "_EmissionColor",
             "keys": [[0, 0.15, 0.78, 0.85], [0.4, 0.35, 1.0, 1.0], [0.8, 0.15, 0.78, 0.85]]}]},
        {"name": "fire", "loop": True, "length": 0.2, "tracks": [
            {"path": "", "property": "scale", "keys": [[0, 1, 2.2, 2.2], [0.1, 1, 3.2, 3.2], [0.2, 1, 2.2, 2.2]]},
            {"path": "", "property": "color", "name": "_EmissionColor",
             "keys": [[0, 0.88, 0.25, 0.98], [0.1, 2.0, 1.2, 2.0], [0.2, 0.88, 0.25, 0.98]]}]},
    ])
    return {"object": obj("LaserSwitch", tag="button", comps=[box((1.2, 0.8, 1.2), (0, 0.4, -3.0), trigger=True)],
                          children=[
        obj("LaserCamera", pos=(3.5, 2.6, -5.5), rot=(18, -32, 0),
            comps=[comp("Camera", enabled=False, fieldOfView=55, depth=5)]),
        obj("Laser", comps=[mesh("ballrun_laser_gate.glb", "LaserBeam"), box((3.3, 1.2, 0.2), (0, 1.0, 0)), laser_anim]),
        obj("SwitchGlow", pos=(0, 0, -3.0),
            comps=[mesh("ballrun_laser_gate.glb", "LaserSwitchGlow"), comp("EmissionScript", enabled=False)]),
        obj("Emitters", comps=[mesh("ballrun_laser_gate.glb", "LaserEmitters"),
                               box((0.45, 2.4, 0.45), (-1.75, 1.2, 0)), box((0.45, 2.4, 0.45), (1.75, 1.2, 0))],
            children=[obj("Lenses", comps=[mesh("ballrun_laser_gate.glb", "LaserEmitters[1]")])]),
        obj("SwitchBase", pos=(0, 0, -3.0), comps=[mesh("ballrun_laser_gate.glb", "LaserSwitchBase")]),
    ])}


def teleport_pad():
    return {"object": obj("TeleportPad", tag="spawn1", comps=[
        box((1.8, 1.0, 1.8), (0, 0.6, 0), trigger=True),
        comp("MaterialLibrary", materials=[{"name": "PortalGlow", "color": [1, 1, 1], "emissionColor": [0.6, 0.1, 0.7, 1]}]),
        # The ring's shared glow swings between yellow and magenta.
        comp("EmissionScriptRoad", BallMat={"name": "PortalGlow"}),
    ], children=[
        obj("Base", comps=[mesh("ballrun_teleport_pad.glb", "TeleportBase")]),
        obj("Ring", comps=[mesh("ballrun_teleport_pad.glb", "TeleportRing", ["PortalGlow"])]),
    ])}


HAMMER_PERIOD = 2.4


def hammer():
    swing = comp("Animator", clips=[{"name": "Swing", "loop": True, "length": HAMMER_PERIOD, "tracks": [
        {"path": "Pivot", "property": "rotation", "keys": swing_keys(65, HAMMER_PERIOD)}]}])
    return {"object": obj("Hammer", comps=[swing], children=[
        obj("Frame", comps=[mesh("ballrun_hammer.glb", "HammerFrame"),
                            box((0.36, 4.45, 0.36), (-2.2, 2.225, 0)), box((0.36, 4.45, 0.36), (2.2, 2.225, 0))]),
        obj("Pivot", pos=(0, 4.2, 0), children=[
            obj("Arm", comps=[mesh("ballrun_hammer.glb", "HammerArm")]),
            # No rigid body: moved by the animator, the head's colliders follow
            # kinematically with the swing's velocity and knock the ball away.
            obj("Head", comps=[mesh("ballrun_hammer.glb", "HammerHead"),
                               comp("CapsuleCollider", radius=0.5, height=1.4, direction=2, center=[0, -3.3, 0]),
                               box((1.2, 1.2, 1.6), (0, -3.3, 0), trigger=True),
                               # Fails the level on the head's trigger; the scene sets the shaking camera.
                               comp("HammerScript")],
                children=[obj("Bands", comps=[mesh("ballrun_hammer.glb", "HammerHead[1]")])]),
        ]),
    ])}


def popup(name, text, colour):
    anim = comp("Animator", parameters=["isCoin"], defaultState="hidden", states=[
        {"name": "hidden", "clip": "hide", "transitions": [{"to": "shown", "when": ["isCoin"]}]},
        {"name": "shown", "clip": "pop", "transitions": [{"to": "hidden", "when": ["!isCoin"]}]},
    ], clips=[
        {"name": "hide", "loop": False, "tracks": [{"path": "", "property": "scale", "keys": [[0, 0.001, 0.001, 0.001]]}]},
        {"name": "pop", "loop": False, "tracks": [
            {"path": "", "property": "scale", "keys": [[0, 0.001, 0.001, 0.001], [0.15, 1.25, 1.25, 1.25], [0.3, 1, 1, 1]]}]},
    ])
    return {"object": obj(name, comps=[
        comp("TextMesh", text=text, characterSize=0.5, color=colour, anchor=4, alignment=1), anim])}


def checkpoint():
    return {"object": obj("Checkpoint", comps=[box((4.0, 3.0, 0.6), (0, 1.5, 0), trigger=True)], children=[
        obj("Marker", children=[
            obj("FlagL", pos=(-2.15, 0, 0), comps=[comp("Model", path=M + "ballrun_checkpoint_flag.glb")]),
            obj("FlagR", pos=(2.15, 0, 0), rot=(0, 180, 0), comps=[comp("Model", path=M + "ballrun_checkpoint_flag.glb")]),
        ]),
    ])}


def finish_gate():
    return {"object": obj("FinishGate", comps=[box((4.0, 3.0, 1.0), (0, 1.5, 0), trigger=True)], children=[
        obj("FinishPoint", pos=(0, 0.5, 2.0)),
        obj("Arch", comps=[mesh("ballrun_finish_gate.glb", "FinishArch"),
                           box((0.6, 3.3, 0.6), (-2.25, 1.65, 0)), box((0.6, 3.3, 0.6), (2.25, 1.65, 0))],
            children=[obj("Banner", comps=[mesh("ballrun_finish_gate.glb", "FinishArch[1]")])]),
        obj("Lights", comps=[mesh("ballrun_finish_gate.glb", "FinishGlow"), comp("EmissionScript")]),
    ])}


def hurdle():
    return {"object": obj("Hurdle", tag="hurdles", comps=[box((4.0, 2.0, 1.5), (0, 1.0, -2.0), trigger=True)], children=[
        # Hangs weightless over the track until the ball passes under the trigger.
        obj("Block", pos=(0, 3.0, 0.5), comps=[mesh("ballrun_hurdle.glb", "HurdleBlock"), box((3.0, 0.8, 0.5)),
                                              comp("RigidBody", mass=40.0, useGravity=False)]),
    ])}


JET_TIME = 4.0


def jet_path():
    fly = comp("Animator", enabled=False, restartOnEnable=True, clips=[{"name": "Fly", "loop": False, "length": JET_TIME,
        "tracks": [{"path": "", "property": "position",
                    "keys": [[0, 0, 0, 0], [0.5, 0, 0.3, 0.5], [JET_TIME - 0.5, 0, 1.7, 11.5], [JET_TIME, 0, 2.0, 12.0]]}]}])
    # The trigger is the platform's middle, so the platform sets off once the
    # ball is on it rather than as it reaches the edge.
    return {"object": obj("JetPath", tag="jetpathanim", comps=[box((1.6, 1.2, 1.0), (0, 0.6, 0), trigger=True)], children=[
        obj("Mover", comps=[fly], children=[
            obj("Platform", comps=[mesh("ballrun_jet_platform.glb", "JetSurface"), comp("MeshCollider")]),
            obj("Base", comps=[mesh("ballrun_jet_platform.glb", "JetBase")],
                children=[obj("Jets", comps=[mesh("ballrun_jet_platform.glb", "JetBase[1]"), comp("EmissionScript")])]),
        ]),
    ])}


def change_gate():
    return {"object": obj("ChangeGate", tag="changeball", comps=[box((3.6, 2.0, 0.8), (0, 1.0, 0), trigger=True)], children=[
        obj("Hoop", comps=[mesh("ballrun_change_gate.glb", "ChangeHoop")]),
        obj("Glow", comps=[mesh("ballrun_change_gate.glb", "ChangeGlow"), comp("EmissionScript")]),
    ])}


def change_burst():
    return {"object": obj("ChangeBurst", comps=[comp("ParticleBurst", count=60, speed=5, speedVariation=0.6, spread=180,
                                                     lifetime=0.9, lifetimeVariation=0.4, gravity=2, startSize=0.3,
                                                     endSize=0.0, startColor=[0.88, 0.25, 0.98, 1],
                                                     endColor=[1, 0.92, 0.02, 0], seed=11)])}


PREFABS = {
    "straight": tile("Straight", "ballrun_straight.glb", "Straight"),
    "bend": tile("Bend", "ballrun_bend.glb", "Bend"),
    "ramp": tile("Ramp", "ballrun_ramp.glb", "Ramp"),
    "beam": tile("Beam", "ballrun_beam.glb", "Beam"),
    "gap": tile("Gap", "ballrun_gap.glb", "Gap"),
    "funnel": tile("Funnel", "ballrun_funnel.glb", "Funnel"),
    "rail": rail(),
    "rail_bend": rail_bend(),
    **{name: ball(mat) for name, mat, _, _ in BALL_LOOKS},
    "coin": coin(),
    "crate": crate(),
    "laser_gate": laser_gate(),
    "teleport_pad": teleport_pad(),
    "hammer": hammer(),
    "checkpoint": checkpoint(),
    "finish_gate": finish_gate(),
    "hurdle": hurdle(),
    "jet_path": jet_path(),
    "change_gate": change_gate(),
    "change_burst": change_burst(),
    "coin_popup": popup("CoinsPopUpText", "+500", [1, 0.84, 0.2, 1]),
    "checkpoint_popup": popup("CheckPointPopUpText", "CHECKPOINT!", [0.5, 0.83, 0.91, 1]),
}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "content", "prefabs", "ballrun")
    os.makedirs(out, exist_ok=True)
    for name, doc in PREFABS.items():
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
