// The character on foot, two ways, on the same small world: a floor, eight
// lanes (a wall, a 0.3 m and a 0.5 m step, 30 and 50 degree slopes, a 5 cm wall
// walked into at 7 m/s, a kinematic box, a 12 t bus) and one character per
// lane walking along +Z for 3 s, 20 kinematic movers going round circles and
// 20 trigger volumes.
//
// BM_CharacterMotor: our CharacterMotor (capsule sweeps), one engine frame of
// one physics step each, with hooks and events.
// BM_WorldWithoutCharacters: the same world and frames with no characters,
// the floor the motor's cost is read against.
// BM_BulletKinematicCharacter: Bullet's btKinematicCharacterController with a
// btPairCachingGhostObject on each lane instead, stepped inside the world.
//
// Besides time and allocations per step, each reports where its characters
// ended, per lane, as counters ("step03_y" is the height on the 0.3 m step);
// docs/character.md reads them.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "alloc_counter/alloc_counter.h"
#include "alloc_counter/bullet_allocations.h"
#include "engine/engine.h"
#include "engine/physics/character_motor.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {

enum class Walker { None, Motor, Bullet };

constexpr int kLanes = 8;
constexpr const char* kLaneNames[kLanes] = {"wall_z", "step03_y", "step05_y", "slope30_y", "slope50_y", "thin_z", "kinematic_z", "bus_z"};
constexpr float kLaneSpeed[kLanes] = {3, 3, 3, 3, 3, 7, 3, 3};
float laneX(int i) { return -42.0f + 12.0f * static_cast<float>(i); }

struct CaseWorld {
    sk::Engine engine;
    sk::PhysicsWorld* world = nullptr;
    std::vector<sk::CharacterMotor*> motors;
    std::vector<sk::SceneObject*> movers;
    // Bullet's controller.
    std::unique_ptr<btGhostPairCallback> ghostCallback;
    std::unique_ptr<btCapsuleShape> capsule;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
    int stepsDone = 0;

    sk::SceneObject& box(sk::Vec3 pos, sk::Vec3 size, float mass, bool body, const char* name = "box") {
        sk::SceneObject& o = engine.createObject(name);
        o.transform().setPosition(pos);
        if (body) o.add<sk::RigidBody>().setMass(mass);
        o.add<sk::BoxCollider>().setSize(size);
        return o;
    }
    void ramp(float x, float degrees) {
        const float run = 20, z0 = 1, h = run * std::tan(degrees * sk::kDeg2Rad);
        sk::SceneObject& o = engine.createObject("ramp");
        o.transform().setPosition({x, 0, 0});
        o.add<sk::MeshCollider>().setMesh({{-2, 0, z0}, {-2, h, z0 + run}, {2, h, z0 + run}, {2, 0, z0}}, {0, 1, 2, 0, 2, 3});
    }

    explicit CaseWorld(Walker walker) {
        sk::log().setStdout(false);
        world = &sk::physicsWorld(engine);
        sk::SceneObject& floor = engine.createObject("floor");
        const float s = 60;
        floor.add<sk::MeshCollider>().setMesh({{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}}, {0, 3, 2, 0, 2, 1});
        box({laneX(0), 1.5f, 2.25f}, {4, 3, 0.5f}, 0, false);
        box({laneX(1), 0.15f, 6.5f}, {4, 0.3f, 10}, 0, false);
        box({laneX(2), 0.25f, 4}, {4, 0.5f, 5}, 0, false);
        ramp(laneX(3), 30);
        ramp(laneX(4), 50);
        box({laneX(5), 1.5f, 3}, {4, 3, 0.05f}, 0, false);
        box({laneX(6), 1, 3}, {2, 2, 2}, 1000, true).get<sk::RigidBody>()->setKinematic(true);
        box({laneX(7), 1.5f, 3.25f}, {10, 3, 2.5f}, 12000, true, "bus");
        for (int i = 0; i < 20; ++i) {
            movers.push_back(&box({0, 1, -30}, {1.8f, 1.4f, 4}, 0, false));
            sk::SceneObject& v = engine.createObject("volume");
            v.transform().setPosition({-40.0f + 4.0f * static_cast<float>(i), 1, -5});
            auto& c = v.add<sk::BoxCollider>();
            c.setSize({2, 2, 2});
            c.setTrigger(true);
        }
        if (walker == Walker::Motor) {
            for (int i = 0; i < kLanes; ++i) {
                sk::SceneObject& o = engine.createObject("Player");
                o.transform().setPosition({laneX(i), 0, 0});
                auto& cap = o.add<sk::CapsuleCollider>();
                cap.setRadius(0.3f);
                cap.setHeight(1.8f);
                cap.setCenter({0, 0.9f, 0});
                auto& m = o.add<sk::CharacterMotor>();
                m.speed = kLaneSpeed[i];
                motors.push_back(&m);
            }
        }
        engine.frame(sk::Time::kFixedStep);  // colliders enter the world
        if (walker == Walker::Bullet) {
            btDiscreteDynamicsWorld* bw = world->bulletWorld();
            ghostCallback = std::make_unique<btGhostPairCallback>();
            bw->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(ghostCallback.get());
            capsule = std::make_unique<btCapsuleShape>(0.3f, 1.2f);
            for (int i = 0; i < kLanes; ++i) {
                auto g = std::make_unique<btPairCachingGhostObject>();
                g->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(laneX(i), 0.9f, 0)));
                g->setCollisionShape(capsule.get());
                g->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
                // Our broadphase groups: meet static (2) and kinematic (4) solids and dynamic bodies (1).
                bw->addCollisionObject(g.get(), 1, 1 | 2 | 4);
                auto c = std::make_unique<btKinematicCharacterController>(g.get(), capsule.get(), 0.3f,
                                                                          btVector3(0, 1, 0));
                c->setMaxSlope(40 * sk::kDeg2Rad);
                c->setGravity(btVector3(0, -9.81f, 0));
                bw->addAction(c.get());
                ghosts.push_back(std::move(g));
                controllers.push_back(std::move(c));
            }
        }
    }

    ~CaseWorld() {
        if (btDiscreteDynamicsWorld* bw = world->bulletWorld()) {
            for (auto& c : controllers) bw->removeAction(c.get());
            for (auto& g : ghosts) bw->removeCollisionObject(g.get());
            if (ghostCallback) bw->getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
        }
    }

    void stepOnce() {
        const double t = engine.time().fixedTime;
        // Kinematic movers round circles, moved by their transforms like path-moved cars.
        for (size_t i = 0; i < movers.size(); ++i) {
            const float a = static_cast<float>(t * 0.5 + static_cast<double>(i));
            movers[i]->transform().setPosition({20 * std::cos(a), 0.7f, -30 + 10 * std::sin(a)});
        }
        // Walk for 3 s, stand for 1, and start again from the lane's start.
        const int phase = stepsDone % 200;
        const bool walk = phase < 150;
        for (size_t i = 0; i < motors.size(); ++i) {
            if (phase == 0) motors[i]->object().transform().setPosition({laneX(static_cast<int>(i)), 0, 0});
            motors[i]->setInput({0, walk ? 1.0f : 0.0f});
        }
        for (size_t i = 0; i < controllers.size(); ++i) {
            if (phase == 0) controllers[i]->warp(btVector3(laneX(static_cast<int>(i)), 0.9f, 0));
            controllers[i]->setWalkDirection(btVector3(0, 0, walk ? kLaneSpeed[i] * sk::Time::kFixedStep : 0));
        }
        engine.frame(sk::Time::kFixedStep);
        ++stepsDone;
    }

    // Where lane i's character is: z for the blocked lanes, height for the others.
    float laneResult(int i, bool z = false) const {
        sk::Vec3 p(0);
        if (!motors.empty()) p = motors[static_cast<size_t>(i)]->simulatedPosition();
        if (!controllers.empty()) {
            const btVector3 o = ghosts[static_cast<size_t>(i)]->getWorldTransform().getOrigin();
            p = sk::Vec3(o.x(), o.y() - 0.9f, o.z());
        }
        const bool height = i >= 1 && i <= 4;
        return height && !z ? p.y : p.z;
    }
};

void run(benchmark::State& state, Walker walker) {
    CaseWorld w(walker);
    for (int i = 0; i < 200; ++i) w.stepOnce();  // warm: every lane walked once
    const uint64_t allocBefore = skalloc::allocations();
    const uint64_t bulletBefore = skalloc::bulletAllocations();
    uint64_t steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        w.stepOnce();
        ++steps;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double n = steps ? static_cast<double>(steps) : 1;
    state.counters["us_per_step"] = ns / n / 1000.0;
    state.counters["allocs_per_step"] = static_cast<double>(skalloc::allocations() - allocBefore) / n;
    state.counters["bullet_allocs_per_step"] = static_cast<double>(skalloc::bulletAllocations() - bulletBefore) / n;
    if (walker == Walker::None) return;
    // Where the lanes end after one more walk of 3 s from their starts.
    while (w.stepsDone % 200 != 0) w.stepOnce();
    for (int i = 0; i < 150; ++i) w.stepOnce();
    for (int i = 0; i < kLanes; ++i) state.counters[kLaneNames[i]] = w.laneResult(i);
    state.counters["step03_z"] = w.laneResult(1, true);
    state.counters["step05_z"] = w.laneResult(2, true);
    state.counters["slope50_z"] = w.laneResult(4, true);
}

void BM_CharacterMotor(benchmark::State& state) { run(state, Walker::Motor); }
void BM_WorldWithoutCharacters(benchmark::State& state) { run(state, Walker::None); }
void BM_BulletKinematicCharacter(benchmark::State& state) { run(state, Walker::Bullet); }

BENCHMARK(BM_CharacterMotor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldWithoutCharacters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletKinematicCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace
