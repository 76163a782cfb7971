// Rotation tracks play as quaternions; the poses are the ones the keys describe:
// Euler keys blended angle by angle (full turns spin, a step across 180 degrees
// turns the way the numbers go), quaternion keys spherically the short way.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "test_world.h"

using namespace sk;

namespace {

// Degrees between two rotations, from the vector part of a^-1 b: exact for small
// angles, where an arc cosine of the dot product loses them in rounding.
double degreesBetween(const Quat& a, const Quat& b) {
    const Quat r = glm::conjugate(glm::normalize(a)) * glm::normalize(b);
    const double s = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
    return 2 * std::atan2(s, std::fabs(double(r.w))) * 180 / 3.14159265358979323846;
}

// An animator on `root` playing one clip of one track on its child `part`:
// the track's keys and interpolation as given.
struct OneTrack {
    const char* property;
    Array<Array<float>> keys;
    bool stepped = false;
    bool loop = false;
    float length = 0;  // 0: the last key's time
};

Animator& playOneTrack(SceneObject& root, const char* part, const OneTrack& t) {
    auto& a = root.add<Animator>();
    AnimClip clip;
    clip.name = "clip";
    clip.loop = t.loop;
    clip.length = t.length;
    AnimTrack track;
    track.path = part;
    track.property = t.property;
    track.keys = t.keys;
    if (t.stepped) track.interpolation = "stepped";
    clip.tracks.push_back(track);
    a.clips.push_back(clip);
    a.build();
    return a;
}

// The pose the keys describe at time t.
Quat describedPose(const Array<Array<float>>& keys, float t, bool stepped) {
    size_t after = 0;
    while (after < keys.size() && keys.at(after).at(0) <= t) ++after;
    auto pose = [&](size_t k) {
        const auto& v = keys.at(k);
        return v.size() == 5 ? glm::normalize(Quat(v.at(4), v.at(1), v.at(2), v.at(3)))
                             : quatFromEuler(Vec3(v.at(1), v.at(2), v.at(3)));
    };
    if (after == 0) return pose(0);
    if (after == keys.size() || stepped) return pose(after - 1);
    const auto& a = keys.at(after - 1);
    const auto& b = keys.at(after);
    const float u = (t - a.at(0)) / (b.at(0) - a.at(0));
    if (a.size() == 5) {
        Quat qa = pose(after - 1), qb = pose(after);
        if (glm::dot(qa, qb) < 0) qb = -qb;
        return glm::slerp(qa, qb, u);
    }
    Vec3 e;
    for (int i = 0; i < 3; ++i) e[i] = a.at(1 + i) + (b.at(1 + i) - a.at(1 + i)) * u;
    return quatFromEuler(e);
}

TEST(AnimatorRotation, PosesMatchTheKeysAtEveryTime) {
    struct Case {
        const char* what;
        Array<Array<float>> keys;
        bool stepped = false;
    } cases[] = {
        {"a leg's swing about one axis", {{0, 24, 0, -5}, {0.5f, -24, 0, -5}, {1, 24, 0, -5}}},
        {"a door leaf's quarter turn", {{0, 0, 0, 0}, {0.6f, 0, -90, 0}}},
        {"across +-180 the numbers' way, through 0", {{0, 0, 170, 0}, {1, 0, -170, 0}}},
        {"a half turn in one step", {{0, 0, 0, 0}, {1, 0, 180, 0}}},
        {"full turns spin", {{0, 0, 0, 0}, {1, 0, 360, 0}, {2, 0, 720, 7}}},
        {"ten turns in a second", {{0, 0, 0, 0}, {1, 0, 3600, 0}}},
        {"a turn and a half backwards about the roll axis", {{0, 0, 0, 540}, {1, 0, 0, 0}}},
        {"a dancer's arm, two axes at once", {{0, -20, 0, -165}, {0.25f, -60, 0, -30}, {0.5f, -20, 0, -165}}},
        {"three axes, large steps", {{0, 10, 20, 30}, {1, 170, -150, 200}, {1.5f, -95, 40, -10}}},
        {"pitch through 90 with yaw and roll", {{0, 80, 0, 0}, {1, 100, 90, 45}}},
        {"keys at the same time jump", {{0, 0, 0, 0}, {0.5f, 0, 90, 0}, {0.5f, 0, -90, 0}, {1, 0, 0, 0}}},
        {"stepped keys hold", {{0, 0, 0, 0}, {0.4f, 0, 200, 30}, {0.8f, 45, 0, 0}}, true},
        {"quaternion keys, the short way", {{0, 0, 0, 0, 1}, {1, 0, 0.9238795f, 0, -0.3826834f}, {2, 0.5f, 0.5f, 0.5f, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sktest::TestWorld w;
        Engine& e = w.engine();
        SceneObject& root = e.createObject("Dancer");
        SceneObject& part = e.createObject("Arm", &root);
        Animator& a = playOneTrack(root, "Arm", {"rotation", c.keys, c.stepped});
        const float end = c.keys.back().at(0);
        double worst = 0;
        float worstAt = 0;
        // An uneven step, so that samples land everywhere between the keys.
        for (int i = 0; i < 400 && a.stateTime() < end; ++i) {
            e.frame(0.00731f);
            const float t = a.stateTime();
            const double d = degreesBetween(part.transform().localRotation(), describedPose(c.keys, t, c.stepped));
            if (d > worst) worst = d, worstAt = t;
        }
        EXPECT_LT(worst, 0.02) << "worst at " << worstAt << " s";
        EXPECT_FALSE(w.logged("error"));
    }
}

// A held pose writes nothing, so it bumps no transform version.
TEST(AnimatorRotation, AHeldPoseLeavesTheTransformAlone) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    SceneObject& root = e.createObject("Person");
    SceneObject& head = e.createObject("Head", &root);
    // Held for the first second, then a turn.
    playOneTrack(root, "Head", {"rotation", {{0, 4, 18, 0}, {1, 4, 18, 0}, {2, 0, -30, 0}}, false, true, 2});
    e.frame(0.1f);
    const uint32_t v = head.transform().version();
    e.runFrames(8, 0.1f);
    EXPECT_EQ(head.transform().version(), v) << "the held second writes nothing";
    e.runFrames(3, 0.1f);
    EXPECT_GT(head.transform().version(), v);
}

// A held value is not written again, but one the game changed meanwhile is put
// back on the next frame, whichever way the track holds it.
TEST(AnimatorRotation, AHeldValueMovedByTheGameIsPutBack) {
    struct Case {
        const char* what;
        const char* property;
        bool loop, stepped;
        Array<Array<float>> keys;
        Vec3 expect;  // position or scale, or Euler degrees
    };
    const Case cases[] = {
        {"a single key", "position", true, false, {{0, 1, 2, 3}}, Vec3(1, 2, 3)},
        {"before the first key", "position", true, false, {{1.5f, 1, 2, 3}, {1.8f, 4, 5, 6}}, Vec3(1, 2, 3)},
        {"two equal keys", "rotation", true, false, {{0, 0, 40, 0}, {1.5f, 0, 40, 0}, {2, 0, 90, 0}}, Vec3(0, 40, 0)},
        {"a stepped key", "rotation", true, true, {{0, 0, 25, 0}, {1.5f, 0, 60, 0}}, Vec3(0, 25, 0)},
        {"the end of a clip played once", "scale", false, false, {{0, 1, 1, 1}, {0.2f, 2, 3, 4}}, Vec3(2, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sktest::TestWorld w;
        Engine& e = w.engine();
        SceneObject& root = e.createObject("Root");
        SceneObject& part = e.createObject("Part", &root);
        playOneTrack(root, "Part", {c.property, c.keys, c.stepped, c.loop, 2});
        Transform& t = part.transform();
        auto value = [&] {
            const std::string p = c.property;
            if (p == "position") return t.localPosition();
            if (p == "scale") return t.localScale();
            return t.localEulerAngles();
        };
        e.runFrames(5, 0.1f);
        EXPECT_NEAR(glm::distance(value(), c.expect), 0, 1e-3f);
        for (int round = 0; round < 2; ++round) {
            const uint32_t v = t.version();
            e.frame(0.1f);
            EXPECT_EQ(t.version(), v) << "held: nothing written";
            t.setLocalPosition(Vec3(9, 9, 9));
            t.setLocalScale(Vec3(5, 5, 5));
            t.setLocalEulerAngles(Vec3(0, 170, 0));
            e.frame(0.1f);
            EXPECT_NEAR(glm::distance(value(), c.expect), 0, 1e-3f) << "round " << round;
        }
        EXPECT_FALSE(w.logged("error"));
    }
}

}  // namespace
