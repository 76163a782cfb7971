// Police lights and the flame: the double blink of each light in turn, never
// both on; the flame's four frames and blank; both frozen by a pause.
#include <string>
#include <vector>

#include "effects/flame_animation.h"
#include "effects/police_lights.h"
#include "effects_fixture.h"
#include "engine/ui/widgets.h"
#include "engine/visual/lens_flare.h"

namespace {

// Samples which light or sprite is showing at chosen points of game time. The fixtures connect the
// scripts by hand, with flares or an image that start switched off, so whatever turns on is the
// script's doing. Probe tables have to run in rising order, since stepping frames only moves the
// clock forward. Pauses are stepped by frame count, because a clock held at scale 0 would never
// reach a target time.
class LightsTest : public fxtest::EffectsTest {
protected:
    void SetUp() override {
        sk::SceneObject& car = object("PoliceCar");
        blue_ = &object("Blue", &car).add<sk::LensFlare>();
        red_ = &object("Red", &car).add<sk::LensFlare>();
        blue_->setEnabled(false);
        red_->setEnabled(false);
        auto& s = car.add<LensFlayerHandlerScript>();
        s.car1BL = blue_;
        s.car1RL = red_;
    }
    sk::LensFlare* blue_ = nullptr;
    sk::LensFlare* red_ = nullptr;
};

class FlameTest : public fxtest::EffectsTest {
protected:
    void SetUp() override {
        sk::SceneObject& o = object("Flame");
        image_ = &o.add<sk::Image>();
        image_->sprite = "scene_sprite";
        image_->setEnabled(false);
        flame_ = &o.add<FlameAnimation>();
        flame_->flame1 = "flame_1";
        flame_->flame2 = "flame_2";
        flame_->flame3 = "flame_3";
        flame_->flame4 = "flame_4";
        flame_->Flame = image_;
    }
    // A disabled image reads as "-", whatever sprite name it still holds.
    std::string shown() const { return image_->enabled() ? image_->sprite : "-"; }
    sk::Image* image_ = nullptr;
    FlameAnimation* flame_ = nullptr;
};

}  // namespace

TEST_F(LightsTest, EachLightBlinksTwiceInTurnAndNeverBothAtOnce) {
    // The first cycle, at mid-points of its steps: blue's turn, then red's.
    struct Probe {
        double at;
        bool blue, red;
    } cycle[] = {{0.05, true, false}, {0.15, false, false}, {0.25, true, false}, {0.35, false, false},
                 {0.45, false, false}, {0.55, false, true}, {0.65, false, false}, {0.75, false, true},
                 {0.85, false, false}, {0.95, false, false}, {1.05, true, false}};
    // The cycle lasts 1 s, so the last probe, at 1.05, finds blue on again just as at 0.05.
    for (const Probe& p : cycle) {
        until(p.at);
        EXPECT_EQ(blue_->enabled(), p.blue) << "blue at " << p.at;
        EXPECT_EQ(red_->enabled(), p.red) << "red at " << p.at;
    }

    // Over many cycles: two pulses of about 0.1 s each per light and cycle.
    int bluePulses = 0, redPulses = 0, bothOn = 0, blueFrames = 0;
    // Starts from the present state, as blue is already on at 1.05 s and must not count as a new
    // pulse.
    bool blueWas = blue_->enabled(), redWas = red_->enabled();
    for (int i = 0; i < 6000; ++i) {
        e().frame(1.0f / 600);
        const bool b = blue_->enabled(), r = red_->enabled();
        // Adds 1 only on the frame where the light goes from off to on, so a pulse counts once
        // however many frames it lasts.
        bluePulses += b && !blueWas;
        redPulses += r && !redWas;
        bothOn += b && r;
        blueFrames += b;
        blueWas = b;
        redWas = r;
    }
    EXPECT_EQ(bothOn, 0);
    // From 1.05 to 11.05 s blue turns on at 1.2, twice in each of the nine cycles from 2 to 10,
    // and at 11.0: 1 + 18 + 1 = 20. The tolerance of 1 covers a pulse at the edge of the window.
    EXPECT_NEAR(bluePulses, 20, 1) << "10 s at 600 frames per second: ten cycles";
    EXPECT_NEAR(redPulses, 20, 1);
    EXPECT_NEAR(blueFrames / 600.0, 2.0, 0.05) << "0.2 s of blue per cycle";
}

TEST_F(LightsTest, APauseFreezesTheLights) {
    // Inside blue's second pulse, which runs from 0.2 to 0.3 s.
    until(0.25);
    ASSERT_TRUE(blue_->enabled());
    e().setTimeScale(0);
    frames(600);
    EXPECT_TRUE(blue_->enabled());
    EXPECT_FALSE(red_->enabled());
    e().setTimeScale(1);
    // 0.1 s more leads to 0.35 s, in the dark step after that pulse. Had the pause counted, the
    // lights would be elsewhere in their cycle.
    frames(6);
    EXPECT_FALSE(blue_->enabled()) << "and carries on where it stood";
}

TEST_F(FlameTest, FourFramesThenABlankEveryFifteenHundredths) {
    // Frames of 1 ms, so each 0.03 s step ends within a millisecond of its time.
    const float ms = 0.001f;
    struct Probe {
        double at;
        const char* shown;
    } cycle[] = {{0.015, "-"},       {0.045, "flame_1"}, {0.075, "flame_2"}, {0.105, "flame_3"},
                 {0.135, "flame_4"}, {0.165, "-"},       {0.195, "flame_1"}, {0.285, "flame_4"},
                 {0.315, "-"}};
    // Five steps of 0.03 s make a cycle of 0.15 s, the blank coming first. So 0.285 is 0.135 into
    // the second cycle and shows flame_4 again.
    for (const Probe& p : cycle) {
        until(p.at, ms);
        EXPECT_EQ(shown(), p.shown) << "at " << p.at;
    }
    EXPECT_EQ(flame_->time, FlameAnimation::kStepTime);
}

TEST_F(FlameTest, TheFirstStepShowsTheSceneImageAndAPauseFreezesIt) {
    // Undoes the fixture's switch-off: the first step leaves the image as the scene has it, which
    // is why the other test sees a blank there.
    image_->setEnabled(true);
    frames(1);
    EXPECT_EQ(shown(), "scene_sprite") << "the scene's own image until the first step ends";
    until(0.1);
    // Which sprite shows at 0.1 s does not matter, only that it is the same after 5 s of paused
    // frames.
    const std::string at = shown();
    e().setTimeScale(0);
    frames(300);
    EXPECT_EQ(shown(), at);
}
