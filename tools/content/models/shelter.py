"""Bus shelter, 4 x 1.6 x 2.6 m, glass back, roof overhang 0.3 m, with the stop
sign post (2.8 m) beside it. The front (open side, facing the road) is -Z;
the origin is the middle of the footprint on the pavement."""
from kit import Mesh, Model, Node

W, D, H = 4.0, 1.6, 2.6
POST = 0.08


def build():
    frame = Mesh("ShelterFrame")
    for x in (-W / 2, W / 2 - POST):
        for z in (-D / 2, D / 2 - POST):
            frame.box((x, 0, z), (x + POST, H - 0.12, z + POST), "metal", skip=("-y",))
    # Roof: a slab overhanging 0.3 m all round, a yellow fascia board facing the road.
    frame.box((-W / 2 - 0.3, H - 0.12, -D / 2 - 0.3), (W / 2 + 0.3, H, D / 2 + 0.3), "white")
    frame.box((-W / 2 - 0.3, H - 0.32, -D / 2 - 0.3), (W / 2 + 0.3, H - 0.12, -D / 2 - 0.24), "yellow")
    # Bench along the glass back, on two legs.
    frame.box((-1.4, 0.42, D / 2 - 0.5), (1.4, 0.47, D / 2 - 0.12), "trunk")
    for x in (-1.2, 1.1):
        frame.box((x, 0, D / 2 - 0.4), (x + 0.1, 0.42, D / 2 - 0.2), "metal", skip=("-y",))
    # Glass: the back and the two ends, kept in frames.
    glass = Mesh("ShelterGlass", material="Glass")
    glass.box((-W / 2 + POST, 0.15, D / 2 - 0.06), (W / 2 - POST, H - 0.2, D / 2 - 0.03), "white")
    for x in (-W / 2 + 0.02, W / 2 - 0.05):
        glass.box((x, 0.15, -D / 2 + 0.3), (x + 0.03, H - 0.2, D / 2 - POST), "white")

    sign = Mesh("StopSign")
    sign.cylinder((0, 0, 0), 0.05, 2.8, 8, "metal", caps=(False, True))
    sign.box((-0.3, 2.2, -0.03), (0.3, 2.8, 0.03), "yellow")
    sign.box((-0.24, 2.3, -0.045), (0.24, 2.7, -0.03), "navy")   # the "bus" plate, readable from the road
    sign.box((-0.24, 2.3, 0.03), (0.24, 2.7, 0.045), "navy")

    return Model("Shelter", [
        Node("Shelter", children=[
            Node("Frame", frame),
            Node("Glass", glass),
            Node("StopSign", sign, position=(W / 2 + 0.9, 0, -D / 2 - 0.2)),
        ])
    ], materials={"Glass": {"color": (0.028, 0.064, 0.11, 0.45)}})
