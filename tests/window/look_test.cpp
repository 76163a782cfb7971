// The look the renderer gives a scene, at known pixels in GL 3.3 and GLES 3.0:
// the baked sky (its gradient, the sun's glow staying put while the sky turns,
// baking only when its colours change; which sky is drawn), distance fog, blob shadows, and a
// scaled 3D scene under a canvas drawn at full size.
#include <cmath>
#include <cstdlib>
#include <string>

#include "window_fixture.h"

using namespace wintest;
using sk::Color;
using sk::GraphicsApi;
using sk::Vec2;
using sk::Vec3;

namespace {

constexpr int kW = 640, kH = 360;

std::string apiName(GraphicsApi api) { return api == GraphicsApi::Gles ? "Gles" : "Desktop"; }

void keepScreenshot(WindowWorld& w, const std::string& name) {
    if (const char* dir = std::getenv("SK_TEST_SCREENSHOT_DIR")) w.savePng(std::string(dir) + "/" + name + ".png");
}

Rgba rgb(Vec3 c) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return Rgba{b(c.x), b(c.y), b(c.z), 255};
}

void expectNear(Rgba p, Rgba want, int tolerance, const std::string& what) {
    EXPECT_TRUE(std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
                std::abs(p.b - want.b) <= tolerance)
        << what << ": got " << p.r << "," << p.g << "," << p.b << " want " << want.r << "," << want.g << "," << want.b;
}

sk::SceneObject& lookingAlong(sk::Engine& e, const char* name, Vec3 direction) {
    sk::SceneObject& o = e.createObject(name);
    o.transform().setLocalRotation(glm::quatLookAtLH(glm::normalize(direction), Vec3(0, 1, 0)));
    return o;
}

int distance(Rgba a, Rgba b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// The view direction through a pixel of a 60-degree camera turned by `rotation`.
Vec3 directionAt(sk::Quat rotation, int x, int y) {
    const float t = std::tan(30 * sk::kDeg2Rad);
    const float nx = 2 * (static_cast<float>(x) + 0.5f) / kW - 1, ny = 1 - 2 * (static_cast<float>(y) + 0.5f) / kH;
    return glm::normalize(rotation * Vec3(nx * t * kW / kH, ny * t, 1));
}

class Look : public ::testing::TestWithParam<GraphicsApi> {};

}  // namespace

TEST_P(Look, TheBakedSkyKeepsItsGradientAndTheSunWhileItTurns) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    // Looking 6 degrees under the horizon: the band between horizon and ground,
    // which has no clouds, with a dim sun right in the middle of the view.
    const Vec3 look(0, -std::sin(6 * sk::kDeg2Rad), std::cos(6 * sk::kDeg2Rad));
    sk::SceneObject& cam = lookingAlong(e, "Main Camera", look);
    cam.add<sk::Camera>();
    auto& sun = lookingAlong(e, "Sun", -look).add<sk::Light>();
    sun.intensity = 0.2f;
    auto& sky = e.createObject("Sky").add<sk::Sky>();
    w.frame();
    EXPECT_TRUE(w.renderer().stats().skyBaked);
    keepScreenshot(w, "sky_sun_" + apiName(GetParam()));
    // The sky's own colours for an untinted sky: horizon, ground; the glow at
    // the sun's centre is 0.68 of its colour.
    const Vec3 horizon(0.72f, 0.8f, 0.9f), ground(0.3f, 0.29f, 0.27f);
    auto band = [&](Vec3 zenithTint, int x, int y) {
        const Vec3 d = directionAt(cam.transform().rotation(), x, y);
        const float sun = std::max(glm::dot(d, glm::normalize(look)), 0.0f);
        const Vec3 h = horizon * (zenithTint * 0.5f + 0.5f);
        return rgb(glm::mix(h, ground, std::sqrt(std::min(-d.y * 4, 1.0f))) +
                   Vec3(0.2f) * (std::pow(sun, 64.0f) * 0.5f + std::pow(sun, 12.0f) * 0.18f));
    };
    expectNear(w.pixel(kW / 2, kH / 2), band(Vec3(1), kW / 2, kH / 2), 4, "the sun's centre on the sky's band");
    expectNear(w.pixel(kW / 8, kH / 2), band(Vec3(1), kW / 8, kH / 2), 4, "the band beside the sun");
    const Rgba before = w.pixel(kW / 2, kH / 2), beside = w.pixel(kW / 8, kH / 2);

    for (int i = 1; i <= 10; ++i) {
        sky.setRotation(12.0f * static_cast<float>(i));
        w.frame();
        EXPECT_FALSE(w.renderer().stats().skyBaked) << "turning the sky bakes nothing";
    }
    expectNear(w.pixel(kW / 2, kH / 2), before, 2, "turned 120 degrees, the sun stays where the light is");
    expectNear(w.pixel(kW / 8, kH / 2), beside, 2, "and the band under the horizon looks the same all round");

    sky.material().setColor(Color{1, 0.5f, 0.5f, 1});
    w.frame();
    EXPECT_TRUE(w.renderer().stats().skyBaked) << "a new tint is baked";
    w.frame();
    EXPECT_FALSE(w.renderer().stats().skyBaked) << "once";
    expectNear(w.pixel(kW / 8, kH / 2), band(Vec3(1, 0.5f, 0.5f), kW / 8, kH / 2), 4, "the tinted band");
    EXPECT_EQ(w.renderer().stats().glError, 0u);
}

// The frame's sky is found in the same walk as the canvas: the first enabled
// one in scene order, on an active object, however deep.
TEST_P(Look, TheFirstEnabledSkyInSceneOrderIsDrawn) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    const Vec3 look(0, -std::sin(6 * sk::kDeg2Rad), std::cos(6 * sk::kDeg2Rad));
    lookingAlong(e, "Main Camera", look).add<sk::Camera>();
    sk::SceneObject& first = e.createObject("RedSky");
    auto& red = first.add<sk::Sky>();
    red.material().setColor(Color{1, 0.2f, 0.2f, 1});
    red.setEnabled(false);
    sk::SceneObject& holder = e.createObject("Panel");
    holder.add<sk::UiRect>();
    sk::SceneObject& nested = e.createObject("PlainSky");
    nested.setParent(&holder);
    nested.add<sk::Sky>();
    // Beside the middle of the view, in the band under the horizon, whose
    // colour follows the zenith's tint.
    const int x = kW / 8, y = kH / 2;
    w.frame();
    const Rgba plain = w.pixel(x, y);
    red.setEnabled(true);
    w.frame();
    const Rgba tinted = w.pixel(x, y);
    EXPECT_GT(tinted.r - tinted.b, plain.r - plain.b + 20) << "the first sky, once enabled, is the one drawn";
    first.setActive(false);
    w.frame();
    expectNear(w.pixel(x, y), plain, 2, "its object switched off, the nested sky is drawn again");
    EXPECT_EQ(w.renderer().stats().glError, 0u);
}

TEST_P(Look, DistanceFogTakesFarThingsIntoTheHorizonColour) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    const Color clear{0.1f, 0.2f, 0.3f, 1};
    addCamera(e, "Main Camera", Vec3(0), clear);  // a plain clear colour is the fog's colour too
    auto lit = sk::Material::create("Lit");
    // Seen at the same size, at 100 m (before the fog), 550 m and 900 m (past its end at 850 m).
    addBox(e, "Near", Vec3(-30, 0, 100), Vec3(10), lit);
    addBox(e, "Middle", Vec3(0, 0, 550), Vec3(50), lit);
    addBox(e, "Far", Vec3(270, 0, 900), Vec3(90), lit);
    w.frames(2);
    keepScreenshot(w, "fog_" + apiName(GetParam()));
    const Rgba fog = rgb(Vec3(clear.r, clear.g, clear.b));
    const Rgba near = w.pixel(226, kH / 2), middle = w.pixel(kW / 2, kH / 2), far = w.pixel(413, kH / 2);
    EXPECT_GT(distance(near, fog), 60) << "100 m away: no fog";
    expectNear(far, fog, 3, "900 m away: all fog");
    EXPECT_GT(distance(middle, fog), 10) << "550 m away: part fog";
    EXPECT_GT(distance(middle, near), 10) << "550 m away: part fog";
    EXPECT_LT(distance(middle, fog), distance(near, fog));
}

TEST_P(Look, ABlobShadowDarkensTheGroundUnderItsObject) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    sk::Camera& cam = addCamera(e, "Main Camera", Vec3(0, 10, 0), Color{0, 0, 0, 1});
    cam.transform().setLocalEulerAngles(Vec3(90, 0, 0));  // straight down
    addBox(e, "Ground", Vec3(0), Vec3(1), unlit(Color{0.8f, 0.8f, 0.8f, 1}), sk::PrimitiveShape::Plane);
    sk::SceneObject& bus = e.createObject("Bus");
    bus.transform().setLocalPosition(Vec3(0, 0.5f, 0));
    auto& blob = bus.add<sk::BlobShadow>();
    blob.size = Vec2(2, 2);
    blob.offset = Vec3(0, -0.5f, 0);
    w.frames(2);
    keepScreenshot(w, "blob_" + apiName(GetParam()));
    // 10 m below a 60 degree view: 31.2 pixels a metre.
    const float pxPerMetre = kH / 2 / (10 * std::tan(30 * sk::kDeg2Rad));
    auto at = [&](float metres) { return w.pixel(kW / 2 + static_cast<int>(metres * pxPerMetre), kH / 2); };
    expectNear(at(0), rgb(Vec3(0.8f * 0.4f)), 4, "60 % dark at the centre");
    const float k = 1 - (0.5f / 1.1f) * (0.5f / 1.1f);
    expectNear(at(0.5f), rgb(Vec3(0.8f * (1 - 0.6f * k * k))), 6, "lighter half a metre out");
    expectNear(at(1.3f), rgb(Vec3(0.8f)), 2, "nothing past 10 % beyond the footprint");
    blob.setEnabled(false);
    w.frame();
    expectNear(at(0), rgb(Vec3(0.8f)), 2, "switched off");
}

TEST_P(Look, AScaledSceneUnderACrispCanvas) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    w.renderer().settings().renderScale = 0.5f;
    sk::Engine& e = w.engine();
    addCamera(e, "Main Camera", Vec3(0, 0, -10), Color{0, 1, 0, 1});
    addBox(e, "Red", Vec3(-4, 0, 0), Vec3(2), unlit(Color{1, 0, 0, 1}));
    sk::SceneObject& canvas = addCanvas(e);
    // 200 x 100 reference pixels in the middle: window pixels 270..369 by 155..204.
    addUi(e, "Panel", &canvas, Vec2(0.5f), Vec2(200, 100), Vec2(0)).add<sk::Image>().color = Color{1, 1, 1, 1};
    w.frames(2);
    keepScreenshot(w, "scaled_" + apiName(GetParam()));
    EXPECT_EQ(w.renderer().stats().sceneWidth, kW / 2);
    EXPECT_EQ(w.renderer().stats().sceneHeight, kH / 2);
    const Rgba white{255, 255, 255}, green{0, 255, 0};
    expectNear(w.pixel(270, 180), white, 0, "the panel's first column");
    expectNear(w.pixel(269, 180), green, 0, "the column before it");
    expectNear(w.pixel(369, 155), white, 0, "the panel's last column, first row");
    expectNear(w.pixel(370, 154), green, 0, "outside its corner");
    expectNear(w.pixel(181, 180), Rgba{255, 0, 0}, 6, "the box still fills its place in the window");
    expectNear(w.pixel(kW - 2, kH - 2), green, 0, "the scene reaches the window's corner");
    // Across the box's left edge the stretched scene blends; the canvas never does.
    int blended = 0;
    for (int x = 130; x < 165; ++x) {
        Rgba p = w.pixel(x, 180);
        blended += p.r > 20 && p.r < 235;
    }
    EXPECT_GT(blended, 0) << "the box's edge was stretched from half the pixels";
    EXPECT_EQ(w.renderer().stats().glError, 0u);
}

TEST_P(Look, StaticPartsDrawMergedPerCellAndMaterialAndLookTheSame) {
    // The same rows of boxes drawn one by one and then merged under a static part.
    auto build = [](sk::Engine& e, bool merged) {
        sk::SceneObject& cam = e.createObject("Main Camera");
        cam.transform().setLocalPosition(Vec3(20, 6, -20));
        cam.transform().setLocalEulerAngles(Vec3(15, 0, 0));
        auto& c = cam.add<sk::Camera>();
        c.clear = sk::CameraClear::SolidColor;
        c.clearColor = Color{0.1f, 0.1f, 0.1f, 1};
        sk::SceneObject& sunObj = e.createObject("Sun");
        sunObj.transform().setLocalEulerAngles(Vec3(50, 30, 0));
        sunObj.add<sk::Light>();
        sk::SceneObject& town = e.createObject("Town");
        if (merged) town.add<sk::StaticGeometry>();
        auto brick = sk::Material::create("Brick"), slate = sk::Material::create("Slate");
        brick->setColor(Color{0.78f, 0.39f, 0.29f, 1});
        slate->setColor(Color{0.49f, 0.55f, 0.65f, 1});
        // Ten boxes a row, rows in the cells z 0..50 and z 50..100, a mirrored one among them;
        // and a row behind the camera, which no cell in view holds.
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 10; ++i) {
                sk::SceneObject& o = e.createObject("Block", &town);
                o.transform().setLocalPosition(Vec3(2 + 4.0f * i, 1, row == 2 ? -80 : 10 + 50.0f * row));
                o.transform().setLocalScale(Vec3(i == 3 ? -2.0f : 2.0f, 2 + 0.3f * i, 2));
                o.transform().setLocalEulerAngles(Vec3(0, 10.0f * i, 0));
                auto& r = o.add<sk::MeshRenderer>();
                r.setSharedMaterial(i % 2 ? brick : slate);
            }
        return brick;
    };
    WindowWorld plain(kW, kH, GetParam());
    ASSERT_TRUE(plain.ready()) << plain.error();
    build(plain.engine(), false);
    plain.frames(2);
    const int plainDraws = plain.renderer().stats().drawCalls;
    plain.readBack();
    const std::vector<uint8_t> expected = plain.pixels();

    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    auto brick = build(w.engine(), true);
    w.frames(2);
    keepScreenshot(w, "static_" + apiName(GetParam()));
    // 20 boxes seen one by one become 2 cells x 2 materials.
    EXPECT_EQ(w.renderer().stats().drawCalls, plainDraws - 20 + 4);
    w.readBack();
    long differences = 0;
    for (size_t i = 0; i < expected.size(); ++i) differences += std::abs(int(expected[i]) - int(w.pixels()[i])) > 3;
    EXPECT_LT(differences, 50) << "merged, the boxes look as they did one by one";

    brick->setColor(Color{0, 1, 0, 1});
    w.frame();
    w.readBack();
    differences = 0;
    for (size_t i = 0; i < expected.size(); ++i) differences += std::abs(int(expected[i]) - int(w.pixels()[i])) > 3;
    EXPECT_GT(differences, 1000) << "a shared material's new colour shows on the merged draws";
    EXPECT_EQ(w.renderer().stats().glError, 0u);
}

INSTANTIATE_TEST_SUITE_P(Apis, Look, ::testing::Values(GraphicsApi::Desktop, GraphicsApi::Gles),
                         [](const auto& info) { return apiName(info.param); });

namespace {

TEST_P(Look, CellsTheCameraCannotSeeAreLeftOut) {
    // Two 40 m cells side by side; the camera stands in the left one, which is told it cannot see the right one.
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    sk::SceneObject& cam = e.createObject("Main Camera");
    cam.transform().setLocalPosition(Vec3(-2, 2, -18));
    auto& c = cam.add<sk::Camera>();
    c.clear = sk::CameraClear::SolidColor;
    c.clearColor = Color{0.1f, 0.1f, 0.1f, 1};
    e.createObject("Sun").add<sk::Light>();
    sk::SceneObject& town = e.createObject("Town");
    town.add<sk::StaticGeometry>();
    auto& cells = town.add<sk::VisibilityCells>();
    cells.origin = Vec2(-40, -20);
    cells.cellSize = 40;
    cells.columns = 2;
    cells.rows = 1;
    cells.visible = {{0}, {0, 1}};
    for (float x : {-6.0f, 6.0f}) {
        sk::SceneObject& box = e.createObject("Box", &town);
        box.transform().setLocalPosition(Vec3(x, 1, 10));
        box.transform().setLocalScale(Vec3(3));
        box.add<sk::MeshRenderer>();
    }
    // Pixels off the background on the left and the right of the picture.
    auto lit = [&](bool right) {
        w.readBack();
        long n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = right ? kW / 2 : 0; x < (right ? kW : kW / 2); ++x) n += w.pixel(x, y).r > 40;
        return n;
    };
    w.frames(2);
    keepScreenshot(w, "cells_" + apiName(GetParam()));
    const int hiddenTriangles = w.renderer().stats().triangles;
    EXPECT_GT(lit(false), 500) << "the box in the camera's own cell shows";
    EXPECT_EQ(lit(true), 0) << "the box in the cell it cannot see is left out";

    cells.setEnabled(false);  // switched off: every cell in view is drawn again
    w.frames(2);
    EXPECT_GT(lit(true), 500);
    EXPECT_GT(w.renderer().stats().triangles, hiddenTriangles);

    cells.setEnabled(true);
    cam.transform().setLocalPosition(Vec3(-2, 12, -18));  // above maxEyeHeight: nothing is left out
    w.frames(2);
    EXPECT_GT(lit(true), 100);
    EXPECT_EQ(w.renderer().stats().glError, 0u);
}

}  // namespace
