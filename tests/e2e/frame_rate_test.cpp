// The test level at different frame rates: physics runs at its fixed step, so
// the same presses, made on the same physics steps, drive the bus to the same
// place at 30, 60 and 144 frames per second; frames of no time at all and
// frames far beyond the catch-up cap leave every number finite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "bots/player.h"
#include "engine/physics/rigid_body.h"
#include "engine/save_store.h"
#include "engine/scene_manager.h"
#include "game_types.h"
#include "proving_ground_level.h"

namespace {

struct Press {
    int step;  // after this many physics steps
    enum Kind { Tap, Hold, Release } kind;
    const char* control;
};

// Makes each press in the frame whose physics steps have just reached its
// step: the press is handled in that frame's handler phase, before the next step.
class StepPresser : public sk::Behaviour {
    SK_TYPE(StepPresser, sk::Behaviour)
public:
    sktools::Player* player = nullptr;
    const Press* presses = nullptr;
    size_t count = 0;
    size_t next = 0;
    std::string late;  // presses that came after their step

    long long steps() const { return std::llround(time().fixedTime / sk::Time::kFixedStep); }
    void everyFrame() override {
        for (; next < count && presses[next].step <= steps(); ++next) {
            const Press& p = presses[next];
            if (p.step != steps()) late += std::string(p.control) + " at step " + std::to_string(steps()) + "; ";
            bool ok = p.kind == Press::Tap    ? player->press(p.control)
                      : p.kind == Press::Hold ? player->hold(p.control)
                                              : player->release(p.control);
            if (!ok) late += std::string(p.control) + " not shown; ";
        }
    }
};

using Level = sktest::ProvingGroundLevel;

bool finite(const sk::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const sk::Quat& q) { return std::isfinite(q.w) && finite(sk::Vec3(q.x, q.y, q.z)); }

// Every pose, velocity, transform and saved float that is not a number.
std::string notFinite(sk::Engine& e) {
    std::string bad;
    e.forEachObject([&](sk::SceneObject& o) {
        const sk::Transform& t = o.transform();
        if (!finite(t.position()) || !finite(t.rotation()) || !finite(t.lossyScale())) bad += o.name() + " transform; ";
        if (auto* rb = o.get<sk::RigidBody>()) {
            if (!finite(rb->position()) || !finite(rb->rotation())) bad += o.name() + " body pose; ";
            if (!finite(rb->velocity()) || !finite(rb->angularVelocity())) bad += o.name() + " body velocity; ";
        }
    });
    for (const auto& f : e.store().contents().floats)
        if (!std::isfinite(f.value)) bad += "saved " + f.key + "; ";
    return bad;
}

TEST(FrameRate, TheSamePressesOnTheSameStepsDriveTheBusToTheSamePlace) {
    // OK, then full accelerator, a left turn, and the brake: 9 s of physics.
    const Press presses[] = {
        {5, Press::Tap, "Canvas/ObjectiveDialog/OkButton"}, {25, Press::Hold, "Canvas/Hud/Accelerator"},
        {150, Press::Hold, "Canvas/Hud/LeftButton"},         {205, Press::Release, "Canvas/Hud/LeftButton"},
        {300, Press::Release, "Canvas/Hud/Accelerator"},     {300, Press::Hold, "Canvas/Hud/Brake"},
    };
    constexpr int kSteps = 450;
    const float rates[] = {30, 60, 144};
    sk::Vec3 end[3];
    sk::Vec3 start[3];
    for (int r = 0; r < 3; ++r) {
        Level level;
        sktools::Player player(level.e);
        auto& presser = level.e.createObject("step presser").add<StepPresser>();
        presser.player = &player;
        presser.presses = presses;
        presser.count = std::size(presses);
        sk::SceneObject* bus = level.e.find("Cars/Bus1");
        ASSERT_NE(bus, nullptr);
        start[r] = bus->require<sk::RigidBody>().position();
        for (int frame = 0; presser.steps() < kSteps && frame < 100000; ++frame) level.e.frame(1.0f / rates[r]);
        EXPECT_EQ(presser.steps(), kSteps) << rates[r] << " fps: 9 s is a whole number of frames at every rate";
        EXPECT_EQ(presser.next, std::size(presses));
        EXPECT_EQ(presser.late, "") << rates[r] << " fps";
        end[r] = bus->require<sk::RigidBody>().position();
        EXPECT_EQ(notFinite(level.e), "");
    }
    EXPECT_GT(sk::magnitude(end[1] - start[1]), 30.0f) << "the bus has driven";
    float worst = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            const float d = sk::magnitude(end[a] - end[b]);
            worst = std::max(worst, d);
            EXPECT_LT(d, 0.01f) << rates[a] << " fps against " << rates[b] << " fps";
        }
    std::printf("bus driven %.2f m; its end positions at 30/60/144 fps differ by at most %.6f m\n",
                sk::magnitude(end[1] - start[1]), worst);
}

TEST(FrameRate, FramesOfNoTimeAndFarBeyondTheCatchUpCapLeaveNoNaN) {
    Level level;
    sktools::registerStandardBots();
    sktools::BotRunner bot(level.e, sktools::findBot("drive"));
    // Normal frames with bursts of empty frames and of 2 s frames in between,
    // while the bot starts the level and drives.
    for (int round = 0; round < 12; ++round) {
        level.e.runFrames(30);
        for (int i = 0; i < 5; ++i) level.e.frame(0);
        level.e.runFrames(10);
        level.e.frame(2.0f);
        ASSERT_EQ(notFinite(level.e), "") << "round " << round;
    }
    EXPECT_GT(std::fabs(level.e.store().getFloat("BusSpeed", 0)), 1.0f) << "the bus was driven through it all";
}

}  // namespace
