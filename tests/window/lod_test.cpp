// Near and far versions on screen: a sign whose near version is red and far
// one blue, drawn alone and merged into a static cell, with the camera either
// side of the switch distance; the merged cell keeps its pick until the
// camera has moved its margin. And a merged box (whose faces the cell sorts
// by the way they face, leaving out those facing away) seen from every side.
#include "engine/visual/static_geometry.h"
#include "static_batches.h"
#include "window_fixture.h"

using namespace wintest;
using sk::Color;
using sk::GraphicsApi;
using sk::Vec3;

namespace {

constexpr int kW = 160, kH = 90;
constexpr float kSwitch = 10;

class Lod : public ::testing::TestWithParam<GraphicsApi> {};

// The sign at the origin with both versions; under a static part if `merged`.
sk::SceneObject& addSign(sk::Engine& e, bool merged) {
    sk::SceneObject* parent = nullptr;
    if (merged) {
        parent = &e.createObject("Static");
        parent->add<sk::StaticGeometry>();
    }
    sk::SceneObject& sign = e.createObject("Sign", parent);
    sign.transform().setLocalScale(Vec3(3));
    auto& near = sign.add<sk::MeshRenderer>();
    near.setSharedMaterial(unlit(Color{1, 0, 0, 1}));
    near.lodRange = sk::Vec2(0, kSwitch);
    auto& far = sign.add<sk::MeshRenderer>();
    far.setSharedMaterial(unlit(Color{0, 0, 1, 1}));
    far.lodRange = sk::Vec2(kSwitch, 0);
    return sign;
}

}  // namespace

TEST_P(Lod, EachSideOfTheSwitchDistanceDrawsOneVersion) {
    // Camera distance from the sign's origin, whether the sign is merged, and
    // which version shows: from a fresh start, then after the camera moved
    // there from just inside the switch.
    const struct {
        float from, to;
        bool merged;
        bool red;
    } cases[] = {
        {0, 9.5f, false, true},   {0, 10.5f, false, false},  {0, 9.5f, true, true}, {0, 10.5f, true, false},
        // Alone, an object picks every frame; a cell holds its pick within the margin.
        {9.5f, 10.2f, false, false}, {9.5f, 10.2f, true, true}, {9.5f, 12.0f, true, false},
    };
    for (const auto& c : cases) {
        WindowWorld w(kW, kH, GetParam());
        ASSERT_TRUE(w.ready()) << w.error();
        sk::Engine& e = w.engine();
        sk::Camera& cam = addCamera(e, "Main Camera", Vec3(0, 0, -(c.from > 0 ? c.from : c.to)), Color{0, 0, 0, 1});
        addSign(e, c.merged);
        w.frames(2);
        cam.transform().setLocalPosition(Vec3(0, 0, -c.to));
        w.frames(1);
        const Rgba p = w.pixel(kW / 2, kH / 2);
        const char* what = c.merged ? "merged" : "alone";
        if (c.red) {
            EXPECT_GT(p.r, 200) << what << " " << c.from << " -> " << c.to;
            EXPECT_LT(p.b, 40) << what << " " << c.from << " -> " << c.to;
        } else {
            EXPECT_GT(p.b, 200) << what << " " << c.from << " -> " << c.to;
            EXPECT_LT(p.r, 40) << what << " " << c.from << " -> " << c.to;
        }
        EXPECT_EQ(w.renderer().stats().glError, 0u);
    }
    // The margin the merged cases rely on: 0.7 m is inside it at 8 m, 2.5 m is not.
    EXPECT_GT(sk::gfx::StaticBatches::lodMargin(8), 0.7f);
    EXPECT_LT(sk::gfx::StaticBatches::lodMargin(8), 2.5f);
}

TEST_P(Lod, AMergedBoxShowsFromEverySide) {
    const Vec3 eyes[] = {{0, 0, -6}, {0, 0, 6}, {6, 0, 0}, {-6, 0, 0}, {0, 6, 0.01f}, {0, -6, 0.01f}, {4, 4, 4}};
    for (const Vec3& eye : eyes) {
        WindowWorld w(kW, kH, GetParam());
        ASSERT_TRUE(w.ready()) << w.error();
        sk::Engine& e = w.engine();
        sk::Camera& cam = addCamera(e, "Main Camera", eye, Color{0, 0, 0, 1});
        cam.transform().setRotation(sk::lookRotation(-eye, std::abs(eye.y) > 5 ? Vec3(0, 0, 1) : Vec3(0, 1, 0)));
        sk::SceneObject& root = e.createObject("Static");
        root.add<sk::StaticGeometry>();
        addBox(e, "Box", Vec3(0), Vec3(2), unlit(Color{0, 1, 0, 1})).setParent(&root);
        w.frames(2);
        const Rgba p = w.pixel(kW / 2, kH / 2);
        EXPECT_GT(p.g, 200) << eye.x << "," << eye.y << "," << eye.z;
        EXPECT_LT(p.r + p.b, 40) << eye.x << "," << eye.y << "," << eye.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, Lod, ::testing::Values(GraphicsApi::Desktop, GraphicsApi::Gles));
