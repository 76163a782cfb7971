#!/usr/bin/python3
"""Writes every model of the game into content/models/ (or the directory given).

    /usr/bin/python3 tools/content/models/make_models.py [out-dir]

Each entry: the file name and the function that builds it. Prints each file's
triangle count against its budget (docs/art.md)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ballrun  # noqa: E402
import buses  # noqa: E402
import cars  # noqa: E402
import city_buildings  # noqa: E402
import city_props  # noqa: E402
import city_roads  # noqa: E402
import facade_3floor  # noqa: E402
import kit  # noqa: E402
import lamp_post  # noqa: E402
import park_bench  # noqa: E402
import people  # noqa: E402
import shelter  # noqa: E402
import street_props  # noqa: E402
import tree  # noqa: E402

# file, builder, triangle budget
MODELS = [
    ("shelter.glb", shelter.build, 1500),
    ("lamp_post.glb", lamp_post.build, 400),
    ("tree.glb", tree.build, 400),
    ("bench.glb", park_bench.build, 400),
    ("facade_3floor_brick.glb", lambda: facade_3floor.build("brick", "FacadeBrick"), 1500),
    ("facade_3floor_cream.glb", lambda: facade_3floor.build("cream", "FacadeCream"), 1500),
    ("facade_3floor_teal.glb", lambda: facade_3floor.build("teal", "FacadeTeal"), 1500),
    ("facade_3floor_slate.glb", lambda: facade_3floor.build("slate", "FacadeSlate"), 1500),
    ("facade_3floor_ochre.glb", lambda: facade_3floor.build("ochre", "FacadeOchre"), 1500),
    ("litter_bin.glb", street_props.litter_bin, 400),
    ("bollard.glb", street_props.bollard, 400),
    ("planter.glb", street_props.planter, 400),
    ("road_straight.glb", city_roads.straight, 400),
    ("road_crossing.glb", city_roads.crossing, 400),
    ("road_bend.glb", city_roads.bend, 400),
    ("road_junction_t.glb", city_roads.junction_t, 800),
    ("road_junction_x.glb", city_roads.junction_x, 800),
    ("road_bus_bay.glb", city_roads.bus_bay, 800),
    ("block_plaza.glb", city_roads.block_plaza, 400),
    ("block_park.glb", city_roads.block_park, 400),
    ("building_a_4f.glb", lambda: city_buildings.build_style("building_a_4f"), 1500),
    ("building_b_6f.glb", lambda: city_buildings.build_style("building_b_6f"), 1500),
    ("building_c_8f.glb", lambda: city_buildings.build_style("building_c_8f"), 1500),
    ("building_d_2f.glb", lambda: city_buildings.build_style("building_d_2f"), 1500),
    ("building_e_3f.glb", lambda: city_buildings.build_style("building_e_3f"), 1500),
    ("hotel.glb", city_buildings.hotel, 1500),
    ("valet_stand.glb", city_props.valet_stand, 400),
    ("traffic_light.glb", city_props.traffic_light, 400),
    ("fence.glb", city_props.fence, 400),
    ("hydrant.glb", city_props.hydrant, 400),
    ("kiosk.glb", city_props.kiosk, 400),
    ("edge_wall.glb", city_props.edge_wall, 400),
    ("edge_corner.glb", city_props.edge_corner, 400),
    ("car_hatchback.glb", cars.builder("hatchback"), 2000),
    ("car_sedan.glb", cars.builder("sedan"), 2000),
    ("car_taxi.glb", cars.builder("taxi"), 2000),
    ("police_car.glb", cars.builder("police"), 2000),
    ("person_woman.glb", people.builder("woman"), 600),
    ("person_man.glb", people.builder("man"), 600),
    ("person_elderly.glb", people.builder("elderly"), 600),
    ("person_policeman.glb", people.builder("policeman"), 600),
    ("person_valet.glb", people.builder("valet"), 600),
    ("person_driver.glb", people.builder("driver"), 600),
    *ballrun.MODELS,
    ("bus1.glb", lambda: buses.build(1), 6000),
    ("bus2.glb", lambda: buses.build(2), 6000),
    ("bus3.glb", lambda: buses.build(3), 6000),
    ("bus4.glb", lambda: buses.build(4), 6000),
    ("bus5.glb", lambda: buses.build(5), 6000),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "models")
    os.makedirs(out, exist_ok=True)
    over = False
    for name, build, budget in MODELS:
        model = build()
        # A model that baked its own occlusion into its colours is written as it is.
        tris = kit.write_glb(model, os.path.join(out, name), bake=not getattr(model, "baked_ao", False))
        flag = "" if tris <= budget else "  OVER BUDGET"
        over |= tris > budget
        print(f"{name}: {tris} triangles (budget {budget}){flag}")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
