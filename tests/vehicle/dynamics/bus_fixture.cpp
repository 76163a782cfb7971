/*
 * Builds the road and the bus that the driving tests run on. BusWorld's constructor registers the
 * dynamics types, then lays the road, then places the bus, and keeps pointers to what was made.
 * buildBus assembles the whole tree detached, configures the controller once the wheels exist and
 * attaches the root last, so set-up sees finished settings. placeGarageBus takes another way: it
 * goes through scene text and a prefab and gets neither the tuning nor the wheel list from here.
 */
#include "bus_fixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene_file.h"
#include "vehicle/dynamics/register.h"

namespace vehicletest {

sk::SceneObject& buildRoad(sk::Engine& engine, const RoadOptions& o) {
    sk::SceneObject& road = engine.createObject("Road");
    // Cell counts are rounded to the nearest whole number and are at least 1, while the spacing
    // stays at `cell`. A width of 94 with cells of 10 gives 9 cells, from x = -47 to 43, so sizes
    // should be multiples of the cell to keep the road centred.
    const int nx = std::max(1, static_cast<int>(o.width / o.cell + 0.5f));
    const int nz = std::max(1, static_cast<int>(o.length / o.cell + 0.5f));
    std::vector<sk::Vec3> v;
    std::vector<int> tri;
    v.reserve(static_cast<size_t>((nx + 1) * (nz + 1)));
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x)
            v.push_back({-0.5f * o.width + o.cell * static_cast<float>(x), 0.0f, -100.0f + o.cell * static_cast<float>(z)});
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            // Vertices lie row by row along x, nx + 1 to a row. With nx = 10, the cell at x = 0, z
            // = 1 has a = 11, b = 12, c = 22 and d = 23.
            const int a = z * (nx + 1) + x, b = a + 1, c = a + nx + 1, d = c + 1;
            tri.insert(tri.end(), {a, c, d, a, d, b});  // (c - a) x (d - a) points up
        }
    // Pitched about x through the origin, so the bus starts on the road.
    road.transform().setRotation(sk::angleAxis(-o.slopeDegrees, sk::Vec3(1, 0, 0)));
    auto& mesh = road.add<sk::MeshCollider>();
    mesh.setMesh(std::move(v), std::move(tri));
    if (o.material) mesh.setMaterial(o.material);
    return road;
}

void applyBusTuning(VehicleController& vc) {
    // 0-50 km/h in about 14 s for 12 t on two driven wheels (docs/vehicle-dynamics.md).
    vc.maxDriveForce = 9000.0f;
    vc.maxBrakeForce = 10000.0f;
    // In m/s: about 80 km/h forwards and 29 km/h in reverse.
    vc.maxSpeedForward = 22.22f;
    vc.maxSpeedReverse = 8.0f;
    vc.maxSteerAngle = 35.0f;
    vc.aeroDrag = 3.0f;
    vc.aeroDownforce = 1.0f;
    vc.antiRoll = 0.2f;
    vc.driveForceToMaxSlip = 4000.0f;
    vc.brakeForceToMaxSlip = 4000.0f;
}

void listWheels(VehicleController& vc, const Bus& bus) {
    // Clearing first lets a second call replace the list instead of doubling it.
    vc.wheels.clear();
    for (int i = 0; i < kBusWheels; ++i) {
        Wheel w;
        w.wheelCollider = bus.wheels[static_cast<size_t>(i)];
        if (bus.meshes[static_cast<size_t>(i)]) w.wheelTransform = bus.meshes[static_cast<size_t>(i)]->ref();
        // The roles follow from the index order: 0 and 1 steer, 2 and 3 drive, 2 to 5 take the
        // handbrake. Tests read wheelData() by the same indices.
        w.steer = i < 2;
        w.drive = i == 2 || i == 3;
        w.brake = true;
        w.handbrake = i >= 2;
        vc.wheels.push_back(w);
    }
}

Bus buildBus(sk::Engine& engine, const BusOptions& o) {
    using G = BusGeometry;
    Bus bus;
    // Built off-scene so that the controller's set-up finds the whole tree.
    sk::SceneObject& root = engine.createDetached(o.name);
    root.setTag("Player");
    root.transform().setPosition(o.position);
    root.transform().setRotation(sk::quatFromEuler(sk::Vec3(o.pitchDegrees, o.yawDegrees, o.rollDegrees)));
    bus.root = &root;
    bus.body = &root.add<sk::RigidBody>();
    bus.body->setMass(o.mass);
    bus.body->setAngularDrag(0.05f);

    sk::SceneObject& hull = engine.createObject("Hull", &root);
    hull.transform().setLocalPosition({0, 2.0f, 0});
    hull.add<sk::BoxCollider>().setSize({2.5f, 2.4f, 11.5f});
    bus.hull = &hull;
    sk::SceneObject& com = engine.createObject("CenterOfMass", &root);
    com.transform().setLocalPosition({0, 1.0f, -0.4f});

    const char* names[kBusWheels] = {"WheelFL", "WheelFR", "WheelML", "WheelMR", "WheelRL", "WheelRR"};
    for (int i = 0; i < kBusWheels; ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        sk::SceneObject& w = engine.createObject(names[i], &root);
        // Even indices are on the left and i / 2 picks the axle: wheel 3 lands at (1.05, 0.75,
        // -2.0).
        w.transform().setLocalPosition({side * G::kTrack, G::kWheelY, G::kAxleZ[i / 2]});
        auto& wc = w.add<sk::WheelCollider>();
        wc.setRadius(G::kWheelRadius);
        wc.setSuspensionDistance(G::kTravel);
        wc.setSuspensionSpring({G::kSpring, G::kDamper, G::kTarget});
        wc.setMass(80.0f);
        bus.wheels[static_cast<size_t>(i)] = &wc;
        if (o.visibleWheels) {
            sk::SceneObject& mesh = engine.createObject(std::string(names[i]) + "Mesh", &root);
            mesh.transform().setLocalPosition(w.transform().localPosition());
            bus.meshes[static_cast<size_t>(i)] = &mesh;
        }
    }

    if (o.addController) {
        auto& vc = root.add<VehicleController>();
        applyBusTuning(vc);
        vc.centerOfMass = com.ref();
        listWheels(vc, bus);
        bus.controller = &vc;
    }
    engine.attach(root);
    return bus;
}

BusWorld::BusWorld(const BusOptions& busOptions, const RoadOptions& roadOptions) {
    vehicle::registerDynamicsTypes();
    world = &sk::physicsWorld(engine());
    road = &buildRoad(engine(), roadOptions);
    bus = buildBus(engine(), busOptions);
}

sk::SceneObject* placeGarageBus(sk::Engine& engine, int n) {
    const std::string text = R"({"scene": "Fleet", "objects": [{"prefab": "prefabs/bus)" + std::to_string(n) +
                             R"(.json", "name": "Bus", "transform": {"position": [0, 0.3, 0]}}]})";
    std::vector<sk::SceneError> errors;
    sk::SceneDocumentPtr doc = sk::parseSceneDocument(text, "fleet.json", engine.config().contentDir, errors);
    // The build runs only when parsing gave a document. ADD_FAILURE does not end the test, so
    // callers must check for null themselves.
    if (!doc || !sk::buildScene(engine, *doc, errors)) {
        for (const sk::SceneError& err : errors) ADD_FAILURE() << err.text();
        return nullptr;
    }
    return engine.find("Bus");
}

}  // namespace vehicletest
