"""The town's people: rigid low-poly figures of eleven parts, each pivoting at
its joint, in several builds and outfits.

    Person (the root, on the ground)
      Hips (the pelvis; its node sits at the hip line)
        Torso (pivot at the waist) -> Head (pivot at the neck),
                                      UpperArmL/R (shoulders) -> ForearmL/R (elbows)
        ThighL/R (hip joints) -> ShinL/R (knees)

People face +Z, the way they walk (as the vehicles drive), so a figure's
left is -X. The animator's clips live in the prefabs (tools/content/
people_and_cars.py); `JOINTS` gives them each build's pivots.
"""
import kit
from figure_shapes import ellipsoid, loft

SKIN = ("cream", "soil", "trunk")

# Each build: height (m), breadth (scales widths and depths), skin, and the
# outfit: shirt (torso and upper arms), sleeves (forearms: a colour or "skin"),
# trousers (hips and thighs), legs (shins: a colour or "skin"), shoes, hair and
# its style, and extras.
PEOPLE = {
    "woman": dict(name="PersonWoman", height=1.68, breadth=0.9, skin="cream", shirt="red", sleeves="skin",
                  trousers="red", legs="skin", shoes="navy", hair="trunk", style="long", skirt=True),
    "man": dict(name="PersonMan", height=1.80, breadth=1.0, skin="soil", shirt="blue", sleeves="blue",
                trousers="navy", legs="navy", shoes="trunk", hair="tyre", style="short"),
    "elderly": dict(name="PersonElderly", height=1.62, breadth=1.05, skin="cream", shirt="teal", sleeves="teal",
                    trousers="slate", legs="skin", shoes="roof", hair="white", style="bun", skirt=True,
                    glasses=True, stoop=8),
    "policeman": dict(name="PersonPoliceman", height=1.85, breadth=1.1, skin="cream", shirt="navy", sleeves="navy",
                      trousers="navy", legs="navy", shoes="tyre", hair="roof", style="short", cap=True, badge=True),
    "valet": dict(name="PersonValet", height=1.76, breadth=0.95, skin="trunk", shirt="white", sleeves="white",
                  trousers="tyre", legs="tyre", shoes="tyre", hair="tyre", style="short", waistcoat="red",
                  bowtie=True),
    "driver": dict(name="PersonDriver", height=1.78, breadth=1.05, skin="cream", shirt="green", sleeves="skin",
                   trousers="slate", legs="slate", shoes="trunk", hair="ochre", style="short", flatcap="slate"),
}

# Proportions of a 1.78 m figure (metres); a build scales heights by its
# height and widths by its breadth.
REF = 1.78


def joints(p):
    """The pivots of a build, each relative to its parent part."""
    s = p["height"] / REF
    w = p["breadth"]
    return {
        "Hips": (0, 0.94 * s, 0),
        "Torso": (0, 0.07 * s, 0),
        "Head": (0, 0.49 * s, 0.01),
        "UpperArmL": (-0.24 * w * s, 0.42 * s, 0), "UpperArmR": (0.24 * w * s, 0.42 * s, 0),
        "ForearmL": (0, -0.29 * s, 0), "ForearmR": (0, -0.29 * s, 0),
        "ThighL": (-0.1 * w * s, -0.04 * s, 0), "ThighR": (0.1 * w * s, -0.04 * s, 0),
        "ShinL": (0, -0.42 * s, 0), "ShinR": (0, -0.42 * s, 0),
    }


JOINTS = {key: joints(p) for key, p in PEOPLE.items()}


def _c(p, which):
    v = p[which]
    return p["skin"] if v == "skin" else v


# Small figures read better a little lighter than the props' full occlusion.
AO = 0.45


def head(p, s):
    m = kit.Mesh("Head", ao_strength=AO)
    skin, hair = p["skin"], p["hair"]
    cy = 0.13 * s
    rx, ry, rz = 0.105 * s, 0.12 * s, 0.115 * s
    style = p["style"]

    def colour(c, n):
        # Hair over the crown and the back; the face and the ears bare.
        rel_y = (c[1] - cy) / ry
        if style == "long" and (n[2] < -0.2 or (abs(n[0]) > 0.75 and rel_y > -0.3)):
            return hair
        if rel_y > 0.45 or (n[2] < -0.35 and rel_y > -0.35):
            return hair
        if rel_y > 0.2 and n[2] < 0.55 and abs(n[0]) < 0.9:
            return hair
        return skin

    ellipsoid(m, (0, cy, 0), rx, ry, rz, 8, 6, colour)
    neck_c = skin
    loft(m, (0, 0, -0.005), [(-0.01 * s, 0.04 * s, 0.04 * s), (0.05 * s, 0.038 * s, 0.038 * s)], 6, neck_c,
         caps=(False, False))
    # Eyes, a nose and a mouth on the front (+Z).
    ez = rz * 0.93
    for x in (-0.036, 0.036):
        m.box((x * s - 0.012, cy + 0.012 * s, ez - 0.01), (x * s + 0.012, cy + 0.04 * s, ez + 0.012), "tyre",
              skip=("-z",))
    m.box((-0.012, cy - 0.03 * s, ez - 0.01), (0.012, cy + 0.01 * s, ez + 0.022), skin, skip=("-z",))
    m.box((-0.022, cy - 0.06 * s, ez - 0.025), (0.022, cy - 0.052 * s, ez + 0.004), "brick", skip=("-z",))
    if style == "long":
        # Hair down the back to the shoulders.
        m.box((-rx * 0.78, cy - 0.16 * s, -rz - 0.015), (rx * 0.78, cy + 0.02 * s, -rz * 0.62), hair)
    if style == "bun":
        ellipsoid(m, (0, cy + ry * 0.75, -rz * 0.55), 0.05, 0.045, 0.05, 6, 4, hair)
    if p.get("glasses"):
        for x in (-0.036, 0.036):
            m.box((x * s - 0.026, cy + 0.008 * s, ez + 0.012), (x * s + 0.026, cy + 0.045 * s, ez + 0.02), "metal",
                  skip=("-z",))
        m.box((-0.012, cy + 0.035 * s, ez + 0.012), (0.012, cy + 0.043 * s, ez + 0.02), "metal", skip=("-z",))
    if p.get("cap"):
        # A police cap: a crown with a white band and a peak over the eyes.
        top = cy + ry * 0.55
        loft(m, (0, 0, 0.0), [(top, rx * 1.08, rz * 1.08), (top + 0.035 * s, rx * 1.1, rz * 1.1)], 8, "white",
             caps=(True, False))
        loft(m, (0, 0, -0.01), [(top + 0.035 * s, rx * 1.1, rz * 1.1), (top + 0.09 * s, rx * 1.3, rz * 1.25)], 8,
             "navy")
        m.box((-rx * 0.85, top - 0.005, rz * 0.6), (rx * 0.85, top + 0.012, rz * 1.55), "tyre")
        m.box((-0.016, top + 0.04 * s, rz * 1.1 - 0.004), (0.016, top + 0.075 * s, rz * 1.2), "yellow", skip=("-z",))
    if p.get("flatcap"):
        top = cy + ry * 0.5
        loft(m, (0, 0, 0.0), [(top, rx * 1.1, rz * 1.1), (top + 0.06 * s, rx * 1.0, rz * 1.05),
                              (top + 0.08 * s, rx * 0.6, rz * 0.6)], 10, p["flatcap"])
        m.box((-rx * 0.8, top, rz * 0.6), (rx * 0.8, top + 0.02, rz * 1.4), p["flatcap"])
    return m


def torso(p, s, w):
    m = kit.Mesh("Torso", ao_strength=AO)
    shirt = p["shirt"]
    hw, hd = 0.17 * w * s, 0.11 * w * s
    loft(m, (0, 0, 0), [(-0.02 * s, hw * 0.92, hd), (0.18 * s, hw * 0.95, hd * 1.05),
                        (0.36 * s, hw * 1.12, hd * 1.08), (0.45 * s, hw * 0.85, hd * 0.85)], 8, shirt)
    if p.get("waistcoat"):
        vc = p["waistcoat"]
        loft(m, (0, 0, 0.004), [(-0.03 * s, hw * 0.97, hd * 1.06), (0.18 * s, hw * 1.0, hd * 1.11),
                                (0.34 * s, hw * 1.1, hd * 1.12)], 8, vc, caps=(True, False))
        # The shirt's front shows in a V above the buttons.
        m.face([(-0.05, 0.34 * s, hd * 1.13 + 0.004), (0.05, 0.34 * s, hd * 1.13 + 0.004),
                (0.0, 0.2 * s, hd * 1.12 + 0.004)], "white", (0, 0, 1))
        for k in range(3):
            y = (0.16 - 0.06 * k) * s
            m.box((-0.01, y, hd * 1.1), (0.01, y + 0.02, hd * 1.16), "ochre", skip=("-z",))
    if p.get("bowtie"):
        y = 0.39 * s
        m.face([(-0.05, y - 0.022, hd + 0.01), (0, y, hd + 0.012), (-0.05, y + 0.022, hd + 0.01)], "tyre",
               (0, 0, 1))
        m.face([(0.05, y - 0.022, hd + 0.01), (0.05, y + 0.022, hd + 0.01), (0, y, hd + 0.012)], "tyre", (0, 0, 1))
    if p.get("badge"):
        m.box((-0.08 * w, 0.3 * s, hd * 1.07), (-0.045 * w, 0.34 * s, hd * 1.07 + 0.012), "yellow", skip=("-z",))
        # A white collar and epaulettes.
        m.box((-0.06, 0.41 * s, hd * 0.7), (0.06, 0.45 * s, hd * 0.95), "white", skip=("-z",))
        m.box((-hw * 1.05, 0.43 * s, -0.04), (hw * 1.05, 0.445 * s, 0.04), "white", skip=("-y",))
        m.box((-hw * 0.93, -0.015 * s, -hd * 0.95), (hw * 0.93, 0.025 * s, hd * 1.02), "tyre")
    return m


def hips(p, s, w):
    m = kit.Mesh("Hips", ao_strength=AO)
    c = p["trousers"]
    hw, hd = 0.16 * w * s, 0.11 * w * s
    if p.get("skirt"):
        # A skirt flares from the waist to just above the knee; the thighs swing inside it.
        loft(m, (0, 0, 0), [(-0.35 * s, hw * 1.5, hd * 1.6), (-0.1 * s, hw * 1.3, hd * 1.3),
                            (0.09 * s, hw * 0.92, hd)], 10, c)
    else:
        loft(m, (0, 0, 0), [(-0.09 * s, hw, hd), (0.09 * s, hw * 0.95, hd)], 8, c)
    return m


def upper_arm(p, s, w, side):
    m = kit.Mesh("UpperArm" + side, ao_strength=AO)
    r = 0.062 * w * s
    loft(m, (0, 0, 0), [(-0.29 * s, r * 0.8, r * 0.8), (0.03 * s, r, r)], 6, p["shirt"])
    return m


def forearm(p, s, w, side):
    m = kit.Mesh("Forearm" + side, ao_strength=AO)
    r = 0.05 * w * s
    loft(m, (0, 0, 0), [(-0.24 * s, r * 0.8, r * 0.8), (0.0, r, r)], 6, _c(p, "sleeves"))
    # The hand, a mitten a little flat front to back.
    loft(m, (0, 0, 0.005), [(-0.34 * s, 0.036, 0.026), (-0.24 * s, 0.045, 0.034)], 6, p["skin"])
    return m


def thigh(p, s, w, side):
    m = kit.Mesh("Thigh" + side, ao_strength=AO)
    r = 0.088 * w * s
    # Under a skirt the thigh's top stays inside the cloth.
    top = (-0.06 * s, r * 0.85) if p.get("skirt") else (0.02 * s, r)
    loft(m, (0, 0, 0), [(-0.43 * s, r * 0.75, r * 0.75), (top[0], top[1], top[1])], 6,
         p["skin"] if p.get("skirt") else p["trousers"])
    return m


def shin(p, s, w, side):
    m = kit.Mesh("Shin" + side, ao_strength=AO)
    r = 0.066 * w * s
    top = 0.02 * s
    loft(m, (0, 0, 0), [(-0.4 * s, r * 0.72, r * 0.72), (-0.2 * s, r, r), (top, r * 1.02, r * 1.02)], 6, _c(p, "legs"))
    # The shoe reaches forward (+Z) of the ankle; its sole on the ground.
    ground = -0.48 * s
    m.box((-0.06 * w, ground, -0.07), (0.06 * w, ground + 0.09, 0.16), p["shoes"])
    return m


def build_one(key):
    p = PEOPLE[key]
    s = p["height"] / REF
    w = p["breadth"]
    j = JOINTS[key]
    stoop = kit.quat_about_axis(p.get("stoop", 0), (1, 0, 0))

    def part(name, mesh, children=(), rotation=(0, 0, 0, 1)):
        return kit.Node(name, mesh, j[name], rotation, children)

    legs = [part("Thigh" + side, thigh(p, s, w, side), [part("Shin" + side, shin(p, s, w, side))]) for side in "LR"]
    arms = [part("UpperArm" + side, upper_arm(p, s, w, side), [part("Forearm" + side, forearm(p, s, w, side))])
            for side in "LR"]
    torso_node = part("Torso", torso(p, s, w), [part("Head", head(p, s))] + arms, rotation=stoop)
    root = kit.Node(p["name"], None, (0, 0, 0), children=[part("Hips", hips(p, s, w), [torso_node] + legs)])
    return kit.Model(p["name"], [root], ao_radius=0.25)


def builder(key):
    return lambda: build_one(key)
