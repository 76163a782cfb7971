"""Street lamp post, 6 m, arm over the road (-Z), the lamp head emissive at
night (its own material, "LampGlow", which night scripts light)."""
import lod
from kit import Mesh, Model, Node


def build():
    pole = Mesh("LampPole")
    pole.box((-0.18, 0, -0.18), (0.18, 0.5, 0.18), "slate", skip=("-y",))   # the foot
    pole.cylinder((0, 0.5, 0), 0.09, 5.5, 8, "slate", top_radius=0.06)
    pole.box((-0.04, 5.85, -1.3), (0.04, 5.93, 0.0), "slate")              # the arm
    head = Mesh("LampHead")
    head.box((-0.16, 5.78, -1.6), (0.16, 5.98, -1.1), "slate", skip=("-y",))
    lamp = Mesh("LampLight", material="LampGlow")
    lamp.face([(-0.13, 5.77, -1.57), (0.13, 5.77, -1.57), (0.13, 5.77, -1.13), (-0.13, 5.77, -1.13)],
              "white", out=(0, -1, 0))
    near = Model("LampPost", [
        Node("LampPost", children=[Node("Pole", pole), Node("Head", [head, lamp])])
    ], materials={"LampGlow": {"color": (1, 1, 1, 1), "emission": (0, 0, 0)}}, ao_radius=0.8)
    return lod.with_far(near, far(), FAR_AT)


# From 50 m the 18 cm pole is 2 pixels wide: four sides, no foot.
FAR_AT = 50


def far():
    pole = Mesh("LampPoleFar")
    pole.cylinder((0, 0, 0), 0.11, 6.0, 4, "slate", caps=(False, False), top_radius=0.07)
    pole.box((-0.04, 5.85, -1.3), (0.04, 5.93, 0.0), "slate", skip=("+z", "-z"))
    return Model("LampPost", [Node("LampPost", children=[Node("Pole", pole)])], ao_radius=0.8)
