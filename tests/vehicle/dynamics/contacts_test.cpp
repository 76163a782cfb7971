// Collisions of the bus: impact reports (one per collision, summed over the
// report interval), the smoothed drag contact, and the strong-impact time that
// keeps braked wheels from resting. Collisions are handed to the controller
// as the physics layer delivers them, with contacts made up for each case.
#include <gtest/gtest.h>

#include <vector>

#include "bus_fixture.h"
#include "vehicle/dynamics/ground_material.h"

using vehicletest::BusWorld;

namespace {

class Contacts : public ::testing::Test {
protected:
    void SetUp() override {
        sk::SceneObject& c = w.engine().createObject("Crate");
        c.transform().setPosition({30, 5, 0});  // far from the bus: only made-up contacts
        crateCollider = &c.add<sk::BoxCollider>();
        crate = &c.add<sk::RigidBody>();
        crate->setUseGravity(false);
        crate->setMass(500);
        w.settle();
        vc().processContacts = true;
        vc().onImpact.addListener([this] {
            Report r;
            r.position = VehicleController::current->localImpactPosition();
            r.velocity = VehicleController::current->localImpactVelocity();
            r.hard = VehicleController::current->isHardImpact();
            r.current = VehicleController::current;
            reports.push_back(r);
        });
    }

    VehicleController& vc() { return *w.bus.controller; }

    // Hands the bus a collision with the crate moving at `crateVelocity`.
    void collide(bool begin, const sk::Vec3& crateVelocity, std::vector<sk::ContactPoint> points,
                 sk::Vec3 relativeVelocity = sk::Vec3(0)) {
        crate->setVelocity(crateVelocity);
        contacts = std::move(points);
        sk::Collision c;
        c.collider = crateCollider;
        c.rigidbody = crate;
        c.thisCollider = w.bus.hull->get<sk::BoxCollider>();
        c.relativeVelocity = relativeVelocity;
        c.contacts = contacts.data();
        c.contactCount = static_cast<int>(contacts.size());
        w.engine().deliverEvent(vc(), begin ? "collisionBegin" : "collisionStay", [&] {
            if (begin)
                vc().collisionBegin(c);
            else
                vc().collisionStay(c);
        });
    }
    sk::Vec3 local(const sk::Vec3& p) { return w.bus.root->transform().inverseTransformPoint(p); }

    struct Report {
        sk::Vec3 position{0}, velocity{0};
        bool hard = false;
        VehicleController* current = nullptr;
    };
    BusWorld w;
    sk::BoxCollider* crateCollider = nullptr;
    sk::RigidBody* crate = nullptr;
    std::vector<sk::ContactPoint> contacts;
    std::vector<Report> reports;
};

const sk::Vec3 kFront{0, 0, -1};  // out of a crate in front, towards the bus

TEST_F(Contacts, SeveralContactsOfOneCollisionMakeOneImpactAtTheirMean) {
    const std::vector<sk::ContactPoint> pts = {{{-1, 1, 5.75f}, kFront, 0}, {{1, 1, 5.75f}, kFront, 0},
                                               {{0, 2.5f, 5.75f}, kFront, 0}};
    const sk::Vec3 mean = local(sk::Vec3(0, 4.5f / 3.0f, 5.75f));
    collide(false, {0, 0, -3}, pts, {0, 0, 3});  // approaching at 3 m/s along the normal
    EXPECT_TRUE(reports.empty());                 // reported at the end of the physics step
    w.steps(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(glm::length(reports[0].position - mean), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(reports[0].velocity - sk::Vec3(0, 0, 3)), 0.0f, 1e-2f);
    EXPECT_TRUE(reports[0].hard);  // no surface table: neither hard nor soft counts as hard
    EXPECT_EQ(reports[0].current, &vc());
    EXPECT_EQ(VehicleController::current, nullptr);
    w.seconds(1);
    EXPECT_EQ(reports.size(), 1u);  // sums were cleared
}

TEST_F(Contacts, ImpactsInsideTheIntervalAreReportedTogetherAsTheirMean) {
    collide(true, {0, 0, 0}, {{{0, 1, 5.75f}, kFront, 0}}, {0, 0, 5});  // a begin faster than 2 m/s
    w.steps(1);
    ASSERT_EQ(reports.size(), 1u);
    const sk::Vec3 a = local({-1, 1, 5.75f}), b = local({1, 2, -5.75f});
    collide(false, {0, 0, -3}, {{{-1, 1, 5.75f}, kFront, 0}}, {0, 0, 3});
    w.steps(1);
    collide(false, {0, 0, 3}, {{{1, 2, -5.75f}, {0, 0, 1}, 0}}, {0, 0, -3});
    w.steps(1);
    EXPECT_EQ(reports.size(), 1u);  // not before the interval has passed
    w.seconds(0.4f);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NEAR(glm::length(reports[1].position - 0.5f * (a + b)), 0.0f, 2e-3f);
    EXPECT_NEAR(glm::length(reports[1].velocity), 0.0f, 1e-2f);  // +3 and -3 along z
}

TEST_F(Contacts, ScrapingContactsSteerTheDragStateAndSeparatingOnesNothing) {
    // A soft surface on the crate.
    sk::SceneObject& holder = w.engine().createObject("Surfaces");
    auto& mat = holder.add<sk::PhysicsMaterial>();
    crateCollider->setMaterial(&mat);
    auto& table = holder.add<GroundMaterialManager>();
    GroundMaterial soft;
    soft.physicMaterial = &mat;
    soft.surfaceType = GroundMaterial::SurfaceType::Soft;
    table.groundMaterials.push_back(soft);
    vc().setEnabled(false);
    vc().setEnabled(true);
    vc().processContacts = true;

    const sk::ContactPoint side{{1.25f, 1.5f, 2}, {-1, 0, 0}, 0};
    collide(false, {0, 0, 3}, {side});  // the crate slides along the bus's side
    const sk::Vec3 target = w.bus.root->transform().inverseTransformDirection(sk::Vec3(0, 0, -3));
    EXPECT_NEAR(glm::length(vc().localDragVelocity() - 0.4f * target), 0.0f, 1e-2f);  // 20 x 0.02 of the way
    EXPECT_NEAR(glm::length(vc().localDragPosition() - 0.2f * local(side.point)), 0.0f, 1e-2f);
    EXPECT_FALSE(vc().isHardDrag());

    const sk::Vec3 before = vc().localDragVelocity();
    collide(false, {3, 0, 0}, {side});  // moving away from the bus: neither impact nor drag
    EXPECT_EQ(vc().localDragVelocity(), before);
    // A slow begin (1 m/s, under the impact speed) sliding along the side is a scrape too.
    collide(true, {0, 0, 1}, {side}, {0, 0, -1});
    const sk::Vec3 slow = w.bus.root->transform().inverseTransformDirection(sk::Vec3(0, 0, -1));
    EXPECT_NEAR(glm::length(vc().localDragVelocity() - (before + 0.4f * (slow - before))), 0.0f, 1e-2f);
    w.steps(1);
    EXPECT_TRUE(reports.empty());
    // Without contacts the drag velocity dies away frame by frame.
    w.seconds(1);
    EXPECT_LT(glm::length(vc().localDragVelocity()), 1e-3f);
}

TEST_F(Contacts, WithReportsOffOnlyTheStrongImpactTimeIsKept) {
    vc().processContacts = false;
    collide(true, {0, 0, -8}, {{{0, 1, 5.75f}, kFront, 0}}, {0, 0, 3.9f});
    EXPECT_EQ(vc().lastStrongImpactTime(), 0.0f);  // 3.9 m/s is not strong
    collide(true, {0, 0, -8}, {{{0, 1, 5.75f}, kFront, 0}}, {0, 0, 8});
    EXPECT_NEAR(vc().lastStrongImpactTime(), static_cast<float>(w.engine().time().fixedTime), 1e-4f);
    w.seconds(1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(vc().localDragVelocity(), sk::Vec3(0));
}

TEST_F(Contacts, ABrakedWheelRestsOnlyAFifthOfASecondAfterAStrongImpact) {
    vc().brakeInput = 1;
    w.seconds(1);
    auto torques = [&] {
        std::vector<float> t;
        for (auto* wc : w.bus.wheels) t.push_back(wc->motorTorque());
        return t;
    };
    for (float t : torques()) EXPECT_EQ(t, 0.0f);
    collide(true, {0, 0, 0}, {{{0, 3.2f, 0}, {0, 1, 0}, 0}}, {0, -5, 0});  // something lands on the roof
    crate->setVelocity(sk::Vec3(0));
    w.steps(1);
    for (float t : torques()) EXPECT_EQ(t, 0.00001f);
    w.steps(8);  // 0.18 s since the impact: still awake
    for (float t : torques()) EXPECT_EQ(t, 0.00001f);
    w.steps(2);  // 0.22 s
    for (float t : torques()) EXPECT_EQ(t, 0.0f);
}

// ---- extended tyre data -----------------------------------------------------------------------

TEST(ExtendedTireData, CombinedSlipAndLoadShareOfEachWheel) {
    BusWorld w;
    VehicleController& vc = *w.bus.controller;
    vc.computeExtendedTireData = true;
    w.settle();
    float sum = 0;
    for (const WheelData& wd : vc.wheelData()) sum += wd.downforceRatio;
    EXPECT_NEAR(sum, 6.0f, 0.1f);  // the six shares of the weight add up to six wheels' worth

    struct Case {
        sk::Vec2 lv, slip;
        float combined, angle;
    };
    const Case cases[] = {
        {{0, 10}, {0, 2}, 2.0f, 0.0f},
        {{3, 4}, {3, 1}, std::sqrt(1.8f * 1.8f + 1.0f), std::atan2(3.0f, 4.0f)},
        {{3, -4}, {3, 1}, std::sqrt(1.8f * 1.8f + 1.0f), std::atan2(3.0f, 4.0f)},
        {{0.005f, 0}, {3, 4}, 5.0f, 0.0f},  // standing: the slip's length, no angle
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(VehicleController::ComputeCombinedSlip(c.lv, c.slip), c.combined, 1e-5f);
        EXPECT_NEAR(VehicleController::ComputeSlipAngle(c.lv), c.angle, 1e-5f);
    }
}

}  // namespace
