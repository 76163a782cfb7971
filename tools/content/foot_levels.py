#!/usr/bin/env python3
"""Writes the on-foot bus levels on the city (content/scenes/level17.json to
level20.json) and the plans their scripted players follow
(tools/bots/routes/foot_route_data.h), from the city's road data:

- "Level17", "Level18": traffic stops. The bus catches up with a car, the
  stop-car button pulls it over, the policeman walks to its window and writes
  the fine; then the dance (or not) and the level is complete.
- "Level19", "Level20": the hotel valet. The bus stops in the hotel's bay, the
  driver walks the keys to the valet, the valet walks back, gets in and parks
  the bus in a bay down the street.

Every level has traffic: the city's sixteen car starts on its six loops.
Output is byte-stable:

    /usr/bin/python3 tools/content/foot_levels.py          # writes the files
    /usr/bin/python3 tools/content/foot_levels.py --check  # exit 1 if a file differs
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_levels_routes as R  # noqa: E402
import city_traffic as CT  # noqa: E402
import bus_levels_scene as S  # noqa: E402
import bus_levels_skeleton as K  # noqa: E402
import bus_levels_ui as ui  # noqa: E402
import foot_levels_scene as F  # noqa: E402

TARGET_SPEED = 4.5   # the car the bus pulls over: slower than the rest, so the bus catches it
BUS_BEHIND = 3       # loop points (18 m apart on straights) between the bus and the car it chases

# number, car start (index into carStarts) chased, car starts left out (their loops join
# the chase before the bus has caught up: a car held up behind the slow one would be the
# one pulled over, and the car ahead of it would draw it on again), the dance answer, title, text
TRAFFIC_STOP_LEVELS = [
    (17, 0, (10, 11), "yes", "Traffic stop",
     "The car ahead is weaving through the traffic. Catch up with it, press the stop button when you are behind it, "
     "then walk to its window and write the fine."),
    (18, 4, (), "no", "Pull over",
     "A car on the south block is running the junctions. Close on it, pull it over and walk up to give the driver the fine."),
]
# number, metres before the hotel, the final bay, title, text
HOTEL_LEVELS = [
    (19, 260, "Bay8", "Hotel valet",
     "Drive to the hotel and stop in the marked bay at the door. Walk the keys over to the valet, then take the wheel as "
     "the valet and park the bus in the bay down the street."),
    (20, 620, "Bay3", "Late check-in",
     "A long way across town to the hotel. Stop at the door, give the valet the keys and let him park the bus at the stop "
     "by the north-east corner."),
]
HOTEL_BAY_BACK = 6.0  # the bay's centre, metres before the drop-off point, so the bus stops short of the valet

# The clocks (seconds) and star thresholds (least time left for 3, 2 and 1
# stars): star1 at most 80 % of what the scripted player keeps with the
# slowest bus, star2 half of that, star3 1 s. They allow for the closings:
# the dance 18 s (2 s without it), the hotel 6 s.
TIMES = {17: (90, (43, 21.5, 1)), 18: (75, (37, 18.5, 1)), 19: (190, (52, 26, 1)), 20: (270, (63, 31.5, 1))}


def heading_of(a, b):
    return round(math.degrees(math.atan2(b[0] - a[0], b[2] - a[2])) % 360, 2)


def traffic_for(data, chased=None, stoppable=False, leave_out=()):
    """The city's car starts (but those left out); the chased one (an index into carStarts) slower."""
    return CT.from_starts(data, chased, TARGET_SPEED, stoppable, leave_out)


def base_objects(start, heading, hotel):
    return K.opening_objects(start, heading, [K.city()], lambda cars: F.fit_buses(cars, beacons=hotel))


def finish(objs, mats, number, title, text, extra_hud, dialogs, level_time, stars):
    return K.closing(objs, mats, number, title, text, level_time, stars, F.physics(),
                     fit_canvas=lambda canvas: F.fit_canvas(canvas, extra_hud, dialogs), game_buttons=F.GAME_BUTTONS)


def traffic_stop_level(data, number, start_index, leave_out, answer, title, text):
    mats = S.Materials()
    S.guide_material(mats)
    cs = data["carStarts"][start_index]
    loop = data["loops"][cs["loop"]]
    n = len(loop["points"])
    at = (cs["point"] - BUS_BEHIND) % n
    start = tuple(loop["points"][at])
    heading = heading_of(start, loop["points"][(at + 1) % n])
    objs = base_objects(start, heading, False)
    objs.append(ui.audio("DanceSound", "dance_music", True, True))
    objs[-1]["components"][0]["enabled"] = False
    objs += F.traffic(traffic_for(data, start_index, stoppable=True, leave_out=leave_out))
    objs.append(F.exit_car_script("Policeman", "Policeman", "FakePoliceMan", "Canvas/DanceDialog"))
    objs.append(F.pointer())
    objs.append(F.walker("policeman", "Policeman", "challan", F.ENTER))
    objs.append(F.dancer())
    dialogs = [
        F.dialog("FineDialog", "Fine", "You have stopped the car. Write the driver a fine for careless driving.",
                 [ui.bind("Missions", "ExitCarScript", "OkButtonclicked")]),
        F.dialog("DanceDialog", "Well done!", "The fine is written. Shall the policeman dance?", None,
                 ([ui.bind("Missions", "ExitCarScript", "DanceDialogYesButtonClicked")],
                  [ui.bind("Missions", "ExitCarScript", "DanceDialogNoButtonClicked")])),
    ]
    level_time, stars = TIMES[number]
    scene = finish(objs, mats, number, title, text, F.hud_buttons(stop_car=True), dialogs, level_time, stars)
    # The chase: the bus follows the loop from where it starts, twice round at most.
    route = [(round(p[0], 2), round(p[2], 2), "") for p in F.loop_from(loop, at)] * 2
    plan = {"kind": "traffic", "answer": answer, "route": route}
    return scene, plan


def hotel_level(data, number, before, final, title, text):
    roads = R.CityRoads(data)
    mats = S.Materials()
    S.guide_material(mats)
    hotel = data["hotel"]
    drop, drop_yaw = hotel["dropOff"], hotel["dropOffHeading"]
    arrive = roads.lanes[hotel["lane"]]
    start_lane = R.start_before(roads, arrive["from"], before)
    pts, start, heading, _ = R.plan(roads, start_lane, [("via", arrive["from"])])
    # Along the hotel's lane to the bay before the door, and a little on.
    a = math.radians(drop_yaw)
    fx, fz = math.sin(a), math.cos(a)
    bay = (drop[0] - fx * HOTEL_BAY_BACK, drop[1], drop[2] - fz * HOTEL_BAY_BACK)
    pts.append((round(bay[0], 2), round(bay[2], 2), "final"))
    pts.append((round(bay[0] + fx * 10, 2), round(bay[2] + fz * 10, 2), ""))
    leg2, _, _, _ = R.plan(roads, hotel["lane"], [("final", final)])
    # The valet starts wherever the bus stands in the bay: the route begins behind it.
    back = [(round(drop[0] - fx * d, 2), round(drop[2] - fz * d, 2), "") for d in (30, 15)]
    leg2 = back + leg2
    objs = base_objects(start, heading, True)
    objs += F.traffic(traffic_for(data))
    objs.append(F.exit_car_script("Businessman", "Businessman", None, None, None))
    objs.append(F.pointer())
    driver = F.walker("driver", "Businessman", "parkingboy", F.ENTER)
    valet = F.walker("valet", "Parkingboy", "challan", F.ENTER_VALET)
    v = hotel["valet"]
    valet["transform"]["position"] = S.rnd((v[0] - fx * 1.2, 0, v[2]))
    objs += [driver, valet]
    objs.append(F.hotel_bay(mats, bay, drop_yaw))
    meet, hand_over = F.valet_stand(mats, tuple(v), (drop_yaw + 90) % 360)
    objs += [meet, hand_over]
    final_stop = roads.stops[final]
    objs.append(F.final_spot(mats, final_stop))
    exit_at = S.local_to_world((bay[0], 0, bay[2]), drop_yaw, (F.exit_point(1)[0], 0, 0))
    fp = final_stop["position"]
    objs.append({"name": "Guides", "children": [
        F.hover_arrow(mats, "ToHotel", (bay[0], 4.5, bay[2])),
        F.chevron_path(mats, "ToValet", [exit_at, (v[0], 0, exit_at[2]), (v[0], 0, v[2] - fz * 0)], False),
        F.hover_arrow(mats, "ToFinal", (fp[0], 4.5, fp[2]), active=False)]})
    dialogs = [
        F.dialog("HotelObjective", "At the hotel", "Step out and take the keys to the valet by the door.",
                 [ui.bind("HotelBay", "HotelParkingScript", "OKhotelparkingobjectivedialougeclicked")]),
        F.dialog("ValetDialog", "The valet", "Hand the valet the keys? He will park the bus for you.",
                 [ui.bind("ValetMeeting", "ParkingboyScript", "parkingboyokbuttonclicked")]),
    ]
    level_time, stars = TIMES[number]
    scene = finish(objs, mats, number, title, text, F.hud_buttons(valet=True, enter_target="Businessman/Boarding"), dialogs,
                   level_time, stars)
    plan = {"kind": "hotel", "route": pts, "route2": leg2}
    return scene, plan


def plan_header(levels):
    out = K.header_start(["// Written by tools/content/foot_levels.py from the city's road data; do not edit.",
                          "// What the scripted players of the on-foot levels follow: the bus's route (and,",
                          "// at the hotel, the valet's route on to the final bay), points on the ground (x, z)."],
                         "sktools::footroutes")
    for number, plan in levels:
        K.route_table(out, "kLevel%dDrive" % number, plan["route"])
        if plan["kind"] == "hotel":
            K.route_table(out, "kLevel%dValet" % number, plan["route2"])
    out += ["enum class FootKind { TrafficStop, Hotel };", "",
            "struct FootLevel {", "    const char* scene;", "    int level;  // \"CurrentLevel\"", "    FootKind kind;",
            "    bool dance;  // the answer to the dance question", "    const RoutePoint* drive;", "    size_t driveCount;",
            "    const RoutePoint* valet;", "    size_t valetCount;", "};", "", "inline const FootLevel kLevels[] = {"]
    for number, plan in levels:
        d = "kLevel%dDrive" % number
        if plan["kind"] == "hotel":
            v = "kLevel%dValet" % number
            out.append("    {\"Level%d\", %d, FootKind::Hotel, false, %s, sizeof %s / sizeof %s[0], %s, sizeof %s / sizeof %s[0]}," %
                       (number, number, d, d, d, v, v, v))
        else:
            out.append("    {\"Level%d\", %d, FootKind::TrafficStop, %s, %s, sizeof %s / sizeof %s[0], nullptr, 0}," %
                       (number, number, "true" if plan["answer"] == "yes" else "false", d, d, d))
    out += ["};", "", "}  // namespace sktools::footroutes"]
    return "\n".join(out) + "\n"


def outputs():
    with open(K.CITY_DATA) as f:
        data = json.load(f)
    files, plans = {}, []
    for number, start_index, leave_out, answer, title, text in TRAFFIC_STOP_LEVELS:
        scene, plan = traffic_stop_level(data, number, start_index, leave_out, answer, title, text)
        files["content/scenes/level%d.json" % number] = K.dump(scene)
        plans.append((number, plan))
    for number, before, final, title, text in HOTEL_LEVELS:
        scene, plan = hotel_level(data, number, before, final, title, text)
        files["content/scenes/level%d.json" % number] = K.dump(scene)
        plans.append((number, plan))
    files["tools/bots/routes/foot_route_data.h"] = plan_header(plans)
    return files, plans


def main(argv):
    files, plans = outputs()
    if len(argv) > 1 and argv[1] == "--check":
        return K.check(files, "foot_levels.py")
    K.write(files)
    for number, plan in plans:
        print("Level%d: %s, drive %.0f m" % (number, plan["kind"], K.polyline_length([(x, z) for x, z, _ in plan["route"]])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
