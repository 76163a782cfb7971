"""The city's street plan: which 36 m cells are road, where the bus bays,
the hotel, the parks and the plaza are. Cell (i, j) has its centre at
x = (i - 7) * 36, z = (j - 5) * 36; +Z is north, +X east."""

CELL = 36.0
GRID = (15, 11)          # cells along x, along z: 540 m x 396 m inside the walls
ORIGIN = (7, 5)          # the cell at the world's origin

# The plan, north at the top, one character per cell ('#' road). Rows are j
# from 10 down to 0.
PLAN = [
    "###############",   # j 10: the ring
    "#...#..#.#....#",   # j 9
    "#...#.##.#....#",   # j 8: the jog's two bends
    "#...#.#..######",   # j 7: the east street
    "#...#.#..#..#.#",   # j 6
    "###############",   # j 5: the main street
    "#...#....#..#.#",   # j 4
    "#####....#..#.#",   # j 3: the west street
    "#...#....######",   # j 2: the east cross street
    "#...#....#..#.#",   # j 1
    "###############",   # j 0: the ring
]

# Bus bays: two straight cells in a row and the heading they serve (the bay is
# on the right of it, the kerb side); see docs/city.md.
BAYS = [
    {"id": "Bay1", "cells": [(4, 1), (4, 2)], "heading": 0},
    {"id": "Bay2", "cells": [(2, 5), (3, 5)], "heading": 90},
    {"id": "Bay3", "cells": [(9, 9), (9, 8)], "heading": 180},
    {"id": "Bay4", "cells": [(7, 0), (6, 0)], "heading": 270},
    {"id": "Bay5", "cells": [(10, 10), (11, 10)], "heading": 90},
    {"id": "Bay6", "cells": [(14, 4), (14, 3)], "heading": 180},
    {"id": "Bay7", "cells": [(0, 7), (0, 8)], "heading": 0},
    {"id": "Bay8", "cells": [(11, 5), (10, 5)], "heading": 270},
]

# The hotel stands on the north side of this east-west street cell, its door
# to the south; traffic heading west (270) passes its drop-off.
HOTEL = {"cell": (11, 7), "side": "N"}

# Cells of lawn; the street fronts that face them are left open (no buildings).
PARKS = [(1, 6), (2, 6), (3, 6), (2, 7), (12, 8), (12, 9), (13, 8), (13, 9)]
# The paved square south of the main street.
PLAZAS = [(6, 4), (7, 4)]
# Street fronts without buildings, (cell, side): the side is the compass side
# of the road the front is on.
OPEN_FRONTS = [((1, 5), "N"), ((2, 5), "N"), ((3, 5), "N"),
               ((6, 5), "S"), ((7, 5), "S"),
               ((12, 10), "S"), ((13, 10), "S"), ((12, 7), "N")]

DIRS = {"N": (0, 1), "E": (1, 0), "S": (0, -1), "W": (-1, 0)}
OPPOSITE = {"N": "S", "S": "N", "E": "W", "W": "E"}


def cell_centre(i, j):
    return ((i - ORIGIN[0]) * CELL, (j - ORIGIN[1]) * CELL)


def is_road(i, j):
    if not (0 <= i < GRID[0] and 0 <= j < GRID[1]):
        return False
    return PLAN[GRID[1] - 1 - j][i] == "#"


def road_cells():
    """{(i, j): "NESW" subset}: every road cell and the sides it connects to."""
    assert all(len(r) == GRID[0] for r in PLAN) and len(PLAN) == GRID[1]
    out = {}
    for j in range(GRID[1]):
        for i in range(GRID[0]):
            if is_road(i, j):
                out[(i, j)] = "".join(d for d, (di, dj) in DIRS.items() if is_road(i + di, j + dj))
    return out
