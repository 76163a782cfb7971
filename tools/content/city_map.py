#!/usr/bin/env python3
"""Writes the city every bus level drives in, from the kit's tiles
(docs/city.md):

    content/prefabs/city/city.json            the city: lighting, its static parts, the hotel
    content/prefabs/city/city_roads.json      road tiles, bays and the ground between roads
    content/prefabs/city/city_buildings.json  buildings along every street
    content/prefabs/city/city_props.json      lamps, trees, benches, bins, signals, kiosks
    content/prefabs/city/city_edge.json       the walls round the town and the land beyond
    content/data/city_roads.json              lanes, bus stops, the hotel, traffic loops

The street plan is the grid below; everything else follows from it and from
a fixed hash of each cell, so the files come out byte for byte the same on
every run.

    /usr/bin/python3 tools/content/city_map.py [--out <dir>]   (default: the repository)
"""
import json
import os
import sys

from city_map_layout import BAYS, CELL, GRID, PARKS, cell_centre, road_cells
import city_map_lanes as lanes
import city_map_lots as lots
import city_map_visibility

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def r3(v):
    return [round(float(c), 3) for c in v]


def place(prefab, name, x, z, yaw=0.0, y=0.0):
    t = {"position": r3((x, y, z))}
    yaw = ((yaw + 180.0) % 360.0) - 180.0
    if abs(yaw) > 1e-9:
        t["rotation"] = [0, round(yaw, 3), 0]
    return {"prefab": "prefabs/city/" + prefab + ".json", "name": name, "transform": t}


# ---- the tiles ---------------------------------------------------------------

def tile_for(arms):
    """The kit tile and its yaw for a road cell with these arms (N +Z, E +X, S -Z, W -X)."""
    a = frozenset(arms)
    table = {
        frozenset("NS"): ("road_straight", 0), frozenset("EW"): ("road_straight", 90),
        frozenset("SE"): ("road_bend", 0), frozenset("EN"): ("road_bend", -90),
        frozenset("NW"): ("road_bend", 180), frozenset("WS"): ("road_bend", 90),
        frozenset("NSE"): ("road_junction_t", 0), frozenset("EWS"): ("road_junction_t", 90),
        frozenset("EWN"): ("road_junction_t", -90), frozenset("NSW"): ("road_junction_t", 180),
        frozenset("NSEW"): ("road_junction_x", 0),
    }
    if a not in table:
        raise SystemExit("city_map: a road cell with arms %s has no tile (dead end?)" % "".join(sorted(a)))
    return table[a]


def road_objects(roads):
    bay_cells = {}
    for k, b in enumerate(BAYS):
        for c in b["cells"]:
            bay_cells[c] = k
    tiles, ground = [], []
    done = set()
    for (i, j) in sorted(roads, key=lambda c: (c[1], c[0])):
        x, z = cell_centre(i, j)
        if (i, j) in bay_cells:
            k = bay_cells[(i, j)]
            if k in done:
                continue
            done.add(k)
            b = BAYS[k]
            (i0, j0), (i1, j1) = b["cells"]
            (x0, z0), (x1, z1) = cell_centre(i0, j0), cell_centre(i1, j1)
            tiles.append(place("road_bus_bay", b["id"], (x0 + x1) / 2, (z0 + z1) / 2, b["heading"]))
            continue
        stem, yaw = tile_for(roads[(i, j)])
        if stem == "road_straight" and (i, j) in lots.CROSSINGS:
            stem = "road_crossing"
        tiles.append(place(stem, "Road_%02d_%02d" % (i, j), x, z, yaw))
    for j in range(GRID[1]):
        for i in range(GRID[0]):
            if (i, j) in roads:
                continue
            x, z = cell_centre(i, j)
            # Back yards behind the street rows: lawns (with a tree or two) and paved courts by turns.
            yard = (i, j) not in PARKS and (i + j) % 3 == 0
            stem = "block_park" if (i, j) in PARKS or yard else "block_plaza"
            ground.append(place(stem, "Block_%02d_%02d" % (i, j), x, z))
            if yard:
                for n, (dx, dz) in enumerate(((-8.5, -8.5), (8.5, 8.5))[: 1 + (i * 7 + j) % 2]):
                    ground.append(place("tree", "YardTree_%02d_%02d_%d" % (i, j, n), x + dx, z + dz))
    return {"name": "CityRoads", "children": [
        {"name": "Tiles", "children": tiles},
        {"name": "Blocks", "children": ground},
    ]}


# ---- the edge ------------------------------------------------------------------

def edge_objects():
    hx, hz = GRID[0] * CELL / 2, GRID[1] * CELL / 2
    walls = []
    for i in range(GRID[0]):
        x, _ = cell_centre(i, 0)
        walls.append(place("edge_wall", "WallS_%02d" % i, x, -hz - 0.4, 180))
        walls.append(place("edge_wall", "WallN_%02d" % i, x, hz + 0.4, 0))
    for j in range(GRID[1]):
        _, z = cell_centre(0, j)
        walls.append(place("edge_wall", "WallW_%02d" % j, -hx - 0.4, z, -90))
        walls.append(place("edge_wall", "WallE_%02d" % j, hx + 0.4, z, 90))
    for name, sx, sz, yaw in (("CornerNE", 1, 1, 0), ("CornerSE", 1, -1, 90),
                              ("CornerSW", -1, -1, 180), ("CornerNW", -1, 1, -90)):
        walls.append(place("edge_corner", name, sx * (hx + 0.4), sz * (hz + 0.4), yaw))
    return {"name": "CityEdge", "children": [{"name": "Walls", "children": walls},
                                             lots.outskirts(hx, hz)]}


# ---- the city --------------------------------------------------------------------

MATERIALS = {"name": "CityMaterials", "components": [{"type": "MaterialLibrary", "fields": {"materials": [
    {"name": "CitySky", "shader": "sky", "color": [1, 1, 1]},
    {"name": "CityLand", "color": [1, 1, 1]},
]}}]}


def city_object(hotel, visibility):
    return {
        "name": "City",
        "children": [
            MATERIALS,
            # The sun is set by CityLighting on the first frame; these are the day values.
            {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
             "components": [{"type": "Light", "fields": {"color": "#FFF3DD", "intensity": 1.0}}]},
            {"name": "Sky", "components": [{"type": "Sky", "fields": {
                "material": {"name": "CitySky"}, "ambientColor": "#9CC8EE", "ambientIntensity": 0.35}}]},
            {"name": "Lighting", "components": [{"type": "CityLighting", "fields": {
                "sun": "Sun", "sky": "Sky", "lampsUnder": "Static", "windowsUnder": ["Static/Buildings", "Hotel"]}}]},
            # Nothing under Static ever moves: it is merged into cells once, when the scene loads,
            # and the cells hidden from the camera's cell behind the buildings are left out.
            {"name": "Static", "components": [{"type": "StaticGeometry"}, visibility], "children": [
                {"prefab": "prefabs/city/city_roads.json", "name": "Roads"},
                {"prefab": "prefabs/city/city_buildings.json", "name": "Buildings"},
                {"prefab": "prefabs/city/city_props.json", "name": "Props"},
                {"prefab": "prefabs/city/city_edge.json", "name": "Edge"},
            ]},
            hotel,
        ],
    }


# ---- writing ---------------------------------------------------------------------

def dump_object(o, indent=0):
    """One object per line; an object with children opens a block."""
    pad = " " * indent
    if "children" not in o:
        return pad + json.dumps(o, separators=(", ", ": "))
    head = {k: v for k, v in o.items() if k != "children"}
    head_text = json.dumps(head, separators=(", ", ": "))[:-1]
    lines = [pad + head_text + (", " if head else "") + '"children": [']
    kids = [dump_object(c, indent + 1) for c in o["children"]]
    lines.append(",\n".join(kids))
    lines.append(pad + "]}")
    return "\n".join(lines)


def write_prefab(path, obj):
    with open(path, "w") as f:
        f.write('{"object":\n' + dump_object(obj) + "\n}\n")


def write_data(path, data):
    """Readable but compact: one node, lane, stop or loop per line."""
    out = ["{"]
    keys = list(data.keys())
    for n, k in enumerate(keys):
        v = data[k]
        comma = "," if n + 1 < len(keys) else ""
        if isinstance(v, list):
            out.append('  "%s": [' % k)
            out.append(",\n".join("    " + json.dumps(e, separators=(", ", ": ")) for e in v))
            out.append("  ]" + comma)
        else:
            out.append('  "%s": %s%s' % (k, json.dumps(v, separators=(", ", ": ")), comma))
    out.append("}")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main(argv):
    root = ROOT
    if len(argv) == 2 and argv[0] == "--out":
        root = argv[1]
    elif argv:
        raise SystemExit(__doc__)
    roads = road_cells()
    prefab_dir = os.path.join(root, "content", "prefabs", "city")
    data_dir = os.path.join(root, "content", "data")
    os.makedirs(prefab_dir, exist_ok=True)
    os.makedirs(data_dir, exist_ok=True)
    buildings, props, hotel, counts = lots.fill(roads)
    edge = edge_objects()
    skyline = [c for o in edge["children"] if o["name"] == "Outskirts" for k in o["children"]
               if k["name"] == "Skyline" for c in k["children"]]
    visibility = city_map_visibility.visibility_cells(buildings, props, hotel, skyline)
    write_prefab(os.path.join(prefab_dir, "city.json"), city_object(hotel, visibility))
    write_prefab(os.path.join(prefab_dir, "city_roads.json"), road_objects(roads))
    write_prefab(os.path.join(prefab_dir, "city_buildings.json"), buildings)
    write_prefab(os.path.join(prefab_dir, "city_props.json"), props)
    write_prefab(os.path.join(prefab_dir, "city_edge.json"), edge)
    data = lanes.route_data(roads)
    write_data(os.path.join(data_dir, "city_roads.json"), data)
    if os.environ.get("CITY_MAP_VERBOSE"):
        print("road cells %d (%.0f m of street), junctions %d, bays %d, lanes %d, loops %d, car starts %d"
              % (len(roads), len(roads) * CELL, data["summary"]["junctions"], len(data["stops"]),
                 len(data["lanes"]), len(data["loops"]), len(data["carStarts"])))
        print(", ".join("%s %d" % kv for kv in sorted(counts.items())))


if __name__ == "__main__":
    main(sys.argv[1:])
