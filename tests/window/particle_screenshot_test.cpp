// Particle bursts on screen, in GL 3.3 core and GLES 3.0: a burst shows as a
// dot facing the camera where its particles are, a mesh in front hides it,
// it is gone once its particles have lived, and drawing it allocates nothing.
#include <cstdlib>
#include <string>

#include "alloc_counter/alloc_counter.h"
#include "engine/visual/particle_burst.h"
#include "window_fixture.h"

using namespace wintest;
using sk::Color;
using sk::GraphicsApi;
using sk::Vec3;

namespace {

constexpr int kW = 640, kH = 360;

class ParticleShot : public ::testing::TestWithParam<GraphicsApi> {};

sk::ParticleBurst& addBurst(sk::Engine& e, const char* name, Vec3 at, Color c) {
    sk::SceneObject& o = e.createObject(name);
    o.setActive(false);
    o.transform().setPosition(at);
    auto& b = o.add<sk::ParticleBurst>();
    b.count = 8;
    b.speed = 0;  // all stay on the spot: one dot
    b.lifetime = 0.5f;
    b.startSize = b.endSize = 2;
    b.startColor = b.endColor = c;
    b.additive = false;
    o.setActive(true);
    return b;
}

}  // namespace

TEST_P(ParticleShot, ABurstFacesTheCameraAndMeshesInFrontHideIt) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    addCamera(e, "Main Camera", Vec3(0, 0, -10), Color{0.1f, 0.1f, 0.1f, 1});
    auto& seen = addBurst(e, "Seen", Vec3(0, 0, 0), Color{1, 0, 0, 1});
    addBurst(e, "Hidden", Vec3(3, 0, 0), Color{1, 0, 0, 1});
    addBox(e, "Wall", Vec3(2.1f, 0, -3), Vec3(1), unlit(Color{0, 1, 0, 1}));
    w.frames(2);
    if (const char* dir = std::getenv("SK_TEST_SCREENSHOT_DIR"))
        w.savePng(std::string(dir) + "/particles_" + (GetParam() == GraphicsApi::Gles ? "Gles" : "Desktop") + ".png");

    Rgba mid = w.pixel(kW / 2, kH / 2);
    EXPECT_GT(mid.r, 200) << "the dot's bright middle";
    EXPECT_LT(mid.g, 40);
    Rgba edge = w.pixel(kW / 2 + 20, kH / 2);  // 0.64 of the way out
    EXPECT_GT(edge.r, 40) << "a soft dot fading out";
    EXPECT_LT(edge.r, mid.r);
    Rgba far = w.pixel(kW / 2 + 60, kH / 2);
    EXPECT_LT(far.r, 40) << "nothing outside it";
    Rgba behind = w.pixel(414, kH / 2);
    EXPECT_GT(behind.g, 200) << "the wall in front hides the other burst";
    EXPECT_LT(behind.r, 40);

    w.renderer().listen(false);
    const uint64_t before = skalloc::allocations();
    for (int i = 0; i < 20; ++i) {
        e.frame(1.0f / 60);
        w.renderer().draw();
        if (i == 10) seen.Play();
    }
    EXPECT_EQ(skalloc::allocations(), before);
    EXPECT_EQ(w.renderer().stats().glError, 0u);
    w.renderer().listen(true);

    w.frames(40);  // past the half-second life
    mid = w.pixel(kW / 2, kH / 2);
    EXPECT_LT(mid.r, 40) << "gone when its particles have lived";
}

INSTANTIATE_TEST_SUITE_P(Apis, ParticleShot, ::testing::Values(GraphicsApi::Desktop, GraphicsApi::Gles),
                         [](const auto& info) { return info.param == GraphicsApi::Gles ? "Gles" : "Desktop"; });
