// People and traffic cars placed from their prefabs, as a level places them:
// every figure has its eleven jointed parts and walks and dances when its
// bools say so; every car's wheels sit at their hubs and roll forwards; the
// police car's lamps blink with its flares.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "effects/police_lights.h"
#include "effects/register.h"
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/registry.h"
#include "engine/scene_file.h"
#include "engine/visual/lens_flare.h"
#include "engine/visual/mesh_renderer.h"
#include "test_world.h"
#include "vehicle/driving/wheel_rotation.h"
#include "vehicle/register.h"

namespace {

class StreetLife : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sk::registerEngineTypes();
        effects::registerEffectsTypes();
        vehicle::registerVehicleTypes();
    }

    // Places the prefab as "It" in the world and returns it.
    static sk::SceneObject& place(sktest::TestWorld& world, const std::string& prefab) {
        std::vector<sk::SceneError> errors;
        auto doc = sk::parseSceneDocument(R"({ "objects": [ { "prefab": ")" + prefab + R"(", "name": "It" } ] })",
                                          "content/scenes/street.json", SK_DEFAULT_CONTENT_DIR, errors);
        std::string text;
        for (const auto& e : errors) text += e.text() + "\n";
        EXPECT_TRUE(doc && sk::buildScene(world.engine(), *doc, errors)) << text;
        sk::SceneObject* it = world.engine().find("It");
        if (it == nullptr) throw std::runtime_error(prefab + " did not build");
        return *it;
    }

    static sk::SceneObject* descendant(sk::SceneObject& o, std::string_view name) {
        for (size_t i = 0; i < o.childCount(); ++i) {
            sk::SceneObject& c = o.child(i);
            if (c.name() == name) return &c;
            if (sk::SceneObject* d = descendant(c, name)) return d;
        }
        return nullptr;
    }
};

const char* const kPeople[] = {"person_woman", "person_man", "person_elderly",
                               "person_policeman", "person_valet", "person_driver"};
const char* const kParts[] = {"Hips", "Torso", "Head", "UpperArmL", "UpperArmR", "ForearmL",
                              "ForearmR", "ThighL", "ThighR", "ShinL", "ShinR"};

float angleBetween(const sk::Quat& a, const sk::Quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a, b)))));
}

TEST_F(StreetLife, PeopleWalkAndDanceOnTheirBools) {
    for (const char* name : kPeople) {
        SCOPED_TRACE(name);
        sktest::TestWorld world;
        sk::SceneObject& p = place(world, std::string("prefabs/") + name + ".json");
        for (const char* part : kParts) {
            sk::SceneObject* o = descendant(p, part);
            ASSERT_NE(o, nullptr) << part;
            EXPECT_NE(o->get<sk::MeshRenderer>(), nullptr) << part;
        }
        sk::SceneObject& thigh = *descendant(p, "ThighL");
        sk::SceneObject& shin = *descendant(p, "ShinL");
        sk::SceneObject& upperArm = *descendant(p, "UpperArmL");
        sk::SceneObject& forearm = *descendant(p, "ForearmL");
        auto& capsule = p.require<sk::CapsuleCollider>();
        EXPECT_GE(capsule.height(), 1.6f);
        EXPECT_LE(capsule.height(), 1.9f);

        // Standing, the legs hang straight.
        world.frames(30);
        const sk::Quat rest = thigh.transform().localRotation();
        EXPECT_LT(angleBetween(rest, sk::Quat(1, 0, 0, 0)), 1.0f);

        // Walking swings the thigh, to and fro, and a step starts with the left knee forwards (+Z).
        auto& animator = p.require<sk::Animator>();
        animator.setBool("walk", true);
        world.frames(1);
        EXPECT_GT(shin.transform().position().z, thigh.transform().position().z + 0.1f);
        const sk::Quat forwards = thigh.transform().localRotation();
        EXPECT_GT(angleBetween(forwards, rest), 15.0f);
        world.frames(30);
        EXPECT_GT(angleBetween(thigh.transform().localRotation(), forwards), 30.0f);

        // Dancing (once the walk is over) throws the left arm up above the shoulder.
        animator.setBool("walk", false);
        animator.setBool("dance", true);
        world.frames(3);
        EXPECT_GT(forearm.transform().position().y, upperArm.transform().position().y + 0.1f);
        animator.setBool("dance", false);
        world.frames(3);
        EXPECT_LT(forearm.transform().position().y, upperArm.transform().position().y - 0.2f);
    }
}

TEST_F(StreetLife, CarWheelsSitAtTheirHubsAndRollForwards) {
    for (const char* name : {"car_hatchback", "car_sedan", "car_taxi", "police_car"}) {
        SCOPED_TRACE(name);
        sktest::TestWorld world;
        sk::SceneObject& car = place(world, std::string("prefabs/") + name + ".json");
        auto& box = car.require<sk::BoxCollider>();
        EXPECT_FALSE(box.enabled()) << "the levels switch the hull on";
        auto& spin = car.require<wheelrotation>();
        sk::SceneObject* wheels[4] = {spin.wheelFL.get(), spin.wheelFR.get(), spin.wheelRL.get(), spin.wheelRR.get()};
        const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(wheels[i], nullptr) << names[i];
            EXPECT_EQ(wheels[i]->name(), names[i]);
            const sk::Vec3 hub = wheels[i]->transform().position();
            // Left wheels on -X, the front ones on +Z; a tyre of 0.32 m stands on the ground.
            EXPECT_EQ(hub.x < 0, i % 2 == 0) << names[i];
            EXPECT_EQ(hub.z > 0, i < 2) << names[i];
            EXPECT_NEAR(hub.y, 0.32f, 1e-3f) << names[i];
            EXPECT_GT(std::fabs(hub.z), 1.0f) << names[i];
        }
        // The hull box covers the body between the wheels' tops and the roof.
        EXPECT_NEAR(box.size().x, 1.8f, 1e-4f);

        const sk::Vec3 hubBefore = wheels[0]->transform().position();
        const sk::Vec3 topBefore = wheels[0]->transform().transformPoint(sk::Vec3(0, 0.3f, 0));
        world.frames(6);  // 0.1 s: 100 degrees about each wheel's own X
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(angleBetween(wheels[i]->transform().localRotation(), sk::angleAxis(100.0f, sk::Vec3(1, 0, 0))),
                        0, 0.05f)
                << names[i];
        }
        // Turning in place about the hub, the top of the tyre heading forwards.
        EXPECT_LT(glm::length(wheels[0]->transform().position() - hubBefore), 1e-5f);
        EXPECT_GT(wheels[0]->transform().transformPoint(sk::Vec3(0, 0.3f, 0)).z, topBefore.z + 0.2f);
    }
}

TEST_F(StreetLife, PoliceLampsBlinkBlueThenRedWithTheFlares) {
    sktest::TestWorld world;
    sk::SceneObject& car = place(world, "prefabs/police_car.json");
    auto& lights = car.require<LensFlayerHandlerScript>();
    ASSERT_TRUE(lights.car1BL && lights.car1RL);
    sk::SceneObject* red = descendant(car, "LightRed");
    sk::SceneObject* blue = descendant(car, "LightBlue");
    ASSERT_TRUE(red && blue);
    auto glow = [](sk::SceneObject* lamp) {
        const sk::Color c = lamp->require<sk::MeshRenderer>().sharedMaterial()->emissionColor();
        return sk::Vec3(c.r, c.g, c.b);
    };
    // Each lamp draws with a material of its own name, so the glow of one leaves the other dark.
    EXPECT_EQ(red->require<sk::MeshRenderer>().sharedMaterial()->name(), "PoliceLightRed");
    EXPECT_EQ(blue->require<sk::MeshRenderer>().sharedMaterial()->name(), "PoliceLightBlue");
    world.frames(3);  // 0.05 s: blue's first flash
    EXPECT_TRUE(lights.car1BL->enabled());
    EXPECT_FALSE(lights.car1RL->enabled());
    EXPECT_GT(glow(blue).z, 0.5f);
    EXPECT_LT(glow(red).x, 0.01f);
    world.frames(30);  // 0.55 s: red's first flash
    EXPECT_FALSE(lights.car1BL->enabled());
    EXPECT_TRUE(lights.car1RL->enabled());
    EXPECT_GT(glow(red).x, 0.5f);
    EXPECT_LT(glow(blue).z, 0.01f);
}

}  // namespace
