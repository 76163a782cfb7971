// The kept parent chain gives the very poses the transforms give, and sees
// every way the chain can change: a level written, a level replaced, an object
// moved to another parent, a chain read for another object.
#include <gtest/gtest.h>

#include "test_world.h"
#include "vehicle/dynamics/pose_chain.h"
#include "vehicle/dynamics/vehicle_math.h"

using namespace sk;
using vehicle::detail::PoseChain;

namespace {

// World points into `o`'s space, step by step up the chain.
Vec3 intoSpace(const SceneObject& o, const Vec3& p) {
    const Transform& t = o.transform();
    const Vec3 inParent = o.parent() ? intoSpace(*o.parent(), p) : p;
    const glm::mat3 r = glm::mat3_cast(glm::conjugate(t.localRotation()));
    const Vec3 d = r * (inParent - t.localPosition());
    const Vec3 s = t.localScale();
    return Vec3(s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0);
}

struct Chains {
    PoseChain placed{PoseChain::Reads::Placement};
    PoseChain mapped{PoseChain::Reads::FromWorld};
};

void expectPose(Chains& chains, const SceneObject& o) {
    const PoseChain::Pose* p = chains.placed.of(o);
    const PoseChain::Pose* m = chains.mapped.of(o);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(m, nullptr);
    const Transform& t = o.transform();
    EXPECT_EQ(p->rotation, t.rotation());
    EXPECT_EQ(m->rotation, t.rotation());
    EXPECT_EQ(p->position, vehicle::detail::worldPosition(t));
    EXPECT_EQ(p->scale, t.lossyScale());
    const Vec3 world(3, -2, 7);
    EXPECT_LT(glm::distance(m->fromWorld * world + m->fromWorldOffset, intoSpace(o, world)), 1e-4f);
    // A chain read afresh agrees with the kept one to the last bit.
    PoseChain fresh(PoseChain::Reads::FromWorld);
    const PoseChain::Pose* f = fresh.of(o);
    EXPECT_EQ(m->fromWorld, f->fromWorld);
    EXPECT_EQ(m->fromWorldOffset, f->fromWorldOffset);
}

}  // namespace

TEST(PoseChain, KeptLevelsGiveTheTransformsPosesAsTheChainChanges) {
    sktest::TestWorld w;
    Engine& e = w.engine();
    const char* const names[5] = {"L0", "L1", "L2", "L3", "L4"};
    SceneObject* levels[5];
    SceneObject* parent = nullptr;
    for (int i = 0; i < 5; ++i) {
        levels[i] = &e.createObject(names[i], parent);
        Transform& t = levels[i]->transform();
        t.setLocalPosition(Vec3(1.5f * i, 2 - i, 0.25f * i));
        t.setLocalEulerAngles(Vec3(10.0f * i, 35 - 7.0f * i, 3.0f * i));
        t.setLocalScale(Vec3(1 + 0.1f * i, 1, 0.9f));
        parent = levels[i];
    }
    SceneObject& other = e.createObject("Other", levels[2]);
    other.transform().setLocalPosition(Vec3(0, 1, 0));
    Chains chain;
    struct Step {
        const char* what;
        void (*change)(SceneObject** levels, SceneObject& other);
    };
    const Step steps[] = {
        {"first read", [](SceneObject**, SceneObject&) {}},
        {"nothing moved", [](SceneObject**, SceneObject&) {}},
        {"a middle level moved", [](SceneObject** l, SceneObject&) { l[2]->transform().setLocalPosition(Vec3(4, 4, 4)); }},
        {"the root turned", [](SceneObject** l, SceneObject&) { l[0]->transform().setLocalEulerAngles(Vec3(0, 90, 0)); }},
        {"the leaf scaled", [](SceneObject** l, SceneObject&) { l[4]->transform().setLocalScale(Vec3(2, 0, 1)); }},
        {"the leaf moved to another parent",
         [](SceneObject** l, SceneObject& o) { l[4]->setParent(&o, false); }},
        {"a level replaced by one written as often",
         [](SceneObject** l, SceneObject& o) {
             // Freed first, so the new object may well take its memory.
             Engine& e = o.engine();
             l[4]->setParent(l[2], false);
             e.destroy(*l[3]);
             SceneObject& fresh = e.createObject("L3b", l[2]);
             fresh.transform().setLocalPosition(Vec3(-1, 0, 2));
             fresh.transform().setLocalEulerAngles(Vec3(0, 0, 45));
             fresh.transform().setLocalScale(Vec3(1, 3, 1));
             l[4]->setParent(&fresh, false);
             l[3] = &fresh;
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(levels, other);
        expectPose(chain, *levels[4]);
        // Another object read through the same chain, and back.
        expectPose(chain, other);
        expectPose(chain, *levels[4]);
    }
}
