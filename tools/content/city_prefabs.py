#!/usr/bin/env python3
"""Writes content/prefabs/city/*.json: the city kit's pieces as static
objects (no rigid body) carrying their Model, with the colliders a bus meets.

Road tiles collide with their `Ground` mesh (carriageway, kerbs, pavements);
the paint does not. Buildings, the kiosk and the edge wall get boxes: a box
is cheaper than a mesh and nothing drives along a façade. Small props
(lamps, signals, hydrants, fences) get none, so a bus brushes past rather
than snagging on a kerbside pole.

    python3 tools/content/city_prefabs.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "prefabs", "city")


def model(path, colliders=()):
    fields = {"path": "models/" + path}
    if colliders:
        fields["meshColliders"] = list(colliders)
    return {"type": "Model", "fields": fields}


def box(center, size):
    return {"type": "BoxCollider", "fields": {"center": center, "size": size}}


def road(name, glb, node):
    return {"name": name, "components": [model(glb, [node + "/Ground"])]}


# Footprints of the buildings (width, height to the parapet, depth), from
# city_buildings.py: modules x 3 m wide, 4.2 m + 3.2 m per upper floor.
BUILDINGS = [
    ("BuildingA4F", "building_a_4f.glb", 12.0, 13.8, 10.0),
    ("BuildingB6F", "building_b_6f.glb", 15.0, 20.2, 11.0),
    ("BuildingC8F", "building_c_8f.glb", 18.0, 26.6, 11.0),
    ("BuildingD2F", "building_d_2f.glb", 9.0, 7.4, 9.0),
    ("BuildingE3F", "building_e_3f.glb", 12.0, 10.6, 10.0),
]


def prefabs():
    out = {
        "road_straight": road("RoadStraight", "road_straight.glb", "RoadStraight"),
        "road_crossing": road("RoadCrossing", "road_crossing.glb", "RoadCrossing"),
        "road_bend": road("RoadBend", "road_bend.glb", "RoadBend"),
        "road_junction_t": road("RoadJunctionT", "road_junction_t.glb", "RoadJunctionT"),
        "road_junction_x": road("RoadJunctionX", "road_junction_x.glb", "RoadJunctionX"),
    }
    out["block_plaza"] = road("BlockPlaza", "block_plaza.glb", "BlockPlaza")
    out["block_park"] = road("BlockPark", "block_park.glb", "BlockPark")
    bay = road("RoadBusBay", "road_bus_bay.glb", "RoadBusBay")
    # The stop on the bay's pavement, its open side to the road (+x is the kerb side of the bay).
    bay["children"] = [{"name": "Stop", "transform": {"position": [8.6, 0, 0], "rotation": [0, 90, 0]},
                        "components": [model("shelter.glb")],
                        "children": [{"name": "BoardingPoint", "transform": {"position": [0, 0, -1.3]}}]}]
    out["road_bus_bay"] = bay
    for name, glb, w, h, d in BUILDINGS:
        out[glb[:-4]] = {"name": name, "components": [model(glb), box([0, h / 2, 0], [w, h, d])]}
    out["hotel"] = {
        "name": "Hotel",
        "components": [model("hotel.glb"), box([0, 10.1, 0], [21.0, 20.2, 10.0])],
        "children": [
            {"name": "Valet", "transform": {"position": [4.4, 0, -7.8]},
             "components": [model("valet_stand.glb")]},
            # Where a car or bus stops for the valet, in the near lane, with the
            # hotel's front 8 m from the road's centre line (see docs/city.md).
            {"name": "DropOff", "transform": {"position": [0, 0, -11.25]}},
        ],
    }
    out["valet_stand"] = {"name": "ValetStand", "components": [model("valet_stand.glb")]}
    for stem, name in (("traffic_light", "TrafficLight"), ("fence", "Fence"), ("hydrant", "Hydrant"),
                       ("lamp_post", "LampPost"), ("tree", "Tree"), ("bench", "Bench"),
                       ("litter_bin", "LitterBin"), ("bollard", "Bollard"), ("planter", "Planter")):
        out[stem] = {"name": name, "components": [model(stem + ".glb")]}
    out["kiosk"] = {"name": "Kiosk", "components": [model("kiosk.glb"), box([0, 1.45, -0.05], [2.9, 2.9, 2.3])]}
    # The edge: a wall 4 m taller than it looks, so no bus (3.6 m at most) climbs or tips over it.
    out["edge_wall"] = {"name": "EdgeWall",
                        "components": [model("edge_wall.glb"), box([0, 2.5, 0.8], [36.0, 5.0, 2.6])]}
    out["edge_corner"] = {"name": "EdgeCorner",
                          "components": [model("edge_corner.glb"), box([0.75, 2.5, 0.75], [2.7, 5.0, 2.7])]}
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for stem, obj in sorted(prefabs().items()):
        with open(os.path.join(OUT, stem + ".json"), "w") as f:
            json.dump({"object": obj}, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
