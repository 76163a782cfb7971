// Written by tools/content/bus_levels.py from the city's road data; do not edit.
// The routes the scripted players drive in the bus levels: points on the
// ground (x, z), bays by their centre.
#pragma once

#include <cstddef>

#include "bots/drive_route.h"

namespace sktools::busroutes {

inline const RoutePoint kLevel99[] = {
    {1.75f, 8.00f}, {1.75f, 97.00f}, {1.75f, 103.00f}, {4.90f, 118.00f}, {5.10f, 126.00f, RouteStop::Bay},
    {4.90f, 134.00f}, {1.75f, 149.00f}, {1.75f, 198.00f}, {2.00f, 200.82f}, {2.73f, 203.56f},
    {3.93f, 206.12f}, {5.55f, 208.45f}, {7.55f, 210.45f}, {9.87f, 212.07f}, {12.44f, 213.27f},
    {15.18f, 214.00f}, {18.00f, 214.25f}, {97.00f, 214.25f}, {103.00f, 214.25f}, {118.00f, 211.10f},
    {126.00f, 210.90f, RouteStop::FinalBay}, {138.00f, 210.90f}, {220.00f, 214.25f},
};

struct LevelRoute {
    const char* scene;
    int level;  // "CurrentLevel" as the level selection leaves it
    const RoutePoint* points;
    size_t count;
};

inline const LevelRoute kRoutes[] = {
    {"Level99", 99, kLevel99, sizeof kLevel99 / sizeof kLevel99[0]},
};

}  // namespace sktools::busroutes
