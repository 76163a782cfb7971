// What the renderer puts on screen, read back from an offscreen window in both
// GL 3.3 core and GLES 3.0: a fixture scene of coloured boxes, a text label, a
// half-filled and a quarter-filled image at known pixels; the camera choice;
// the sky turning; shadows only where the sun casts them; and no allocation
// per frame once the scene runs.
#include <cstdlib>
#include <string>

#include "alloc_counter/alloc_counter.h"
#include "window_fixture.h"

using namespace wintest;
using sk::Color;
using sk::GraphicsApi;
using sk::Vec2;
using sk::Vec3;

namespace {

constexpr int kW = 640, kH = 360;  // half the reference canvas: scale 0.5
// The fixed probes depend on this colour: 0.1 of 255 is 25.5, which they expect to read back as 26
// in each channel.
constexpr Color kClear{0.1f, 0.1f, 0.1f, 1};

// Serves both as a suffix of screenshot names, so the two APIs' pictures don't overwrite each
// other, and as the test name's suffix, where googletest accepts only letters, digits and
// underscores.
std::string apiName(GraphicsApi api) { return api == GraphicsApi::Gles ? "Gles" : "Desktop"; }

// Compares red, green and blue one by one and ignores alpha. A mismatch doesn't end the test, so
// one run reports every probe that is off.
void expectNear(WindowWorld& w, int x, int y, Rgba want, const char* what, int tolerance = 6) {
    Rgba p = w.pixel(x, y);
    EXPECT_TRUE(std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
                std::abs(p.b - want.b) <= tolerance)
        << what << " at (" << x << ", " << y << "): got " << p.r << "," << p.g << "," << p.b << " want " << want.r << ","
        << want.g << "," << want.b;
}

// Writes a picture only when the environment variable names a directory; no check depends on it.
void keepScreenshot(WindowWorld& w, const std::string& name) {
    if (const char* dir = std::getenv("SK_TEST_SCREENSHOT_DIR")) w.savePng(std::string(dir) + "/" + name + ".png");
}

// The probes in FixtureSceneAtKnownPixels are worked out from these positions and sizes, so moving
// anything here means working them out again. DrawingARunningSceneAllocatesNothing builds on the
// same scene.
void buildFixture(sk::Engine& e) {
    addCamera(e, "Main Camera", Vec3(0, 0, -10), kClear);
    addBox(e, "Red", Vec3(-4, 0, 0), Vec3(2), unlit(Color{1, 0, 0, 1}));
    addBox(e, "Green", Vec3(0, 0, 0), Vec3(2), unlit(Color{0, 1, 0, 1}));
    addBox(e, "Blue", Vec3(4, 0, 0), Vec3(2), unlit(Color{0, 0, 1, 1}));
    sk::SceneObject& canvas = addCanvas(e);
    // Reference pixels: the window shows them at half size.
    sk::SceneObject& title = addUi(e, "Title", &canvas, Vec2(0.5f, 1), Vec2(600, 120), Vec2(0, -90));
    title.add<sk::Image>().color = Color{0.2f, 0.2f, 0.2f, 1};
    auto& label = title.add<sk::TextLabel>();
    label.text = "SKARROW";
    label.fontSize = 80;
    label.alignment = 4;
    // On the 1280 x 720 canvas the bar spans x 440 to 840 and, from the top, y 610 to 670. At half
    // size that is x 220 to 420 and y 305 to 335, and a fill of 0.5 ends at x 320.
    sk::SceneObject& bar = addUi(e, "Bar", &canvas, Vec2(0.5f, 0), Vec2(400, 60), Vec2(0, 80));
    auto& fill = bar.add<sk::Image>();
    fill.color = Color{1, 1, 0, 1};
    fill.filled = true;
    fill.fillMethod = sk::FillMethod::Horizontal;
    fill.setFillAmount(0.5f);
    // Placed by its bottom-left corner, the dial covers window pixels x 20 to 120 and y 240 to
    // 340, with its centre at (70, 290). The four dial probes sit 25 pixels from that centre both
    // ways, one in each quarter.
    sk::SceneObject& dial = addUi(e, "Dial", &canvas, Vec2(0, 0), Vec2(200, 200), Vec2(40, 40), Vec2(0, 0));
    auto& pie = dial.add<sk::Image>();
    pie.color = Color{1, 0, 1, 1};
    pie.filled = true;
    pie.fillMethod = sk::FillMethod::Radial;
    pie.setFillAmount(0.25f);
}

class Screenshot : public ::testing::TestWithParam<GraphicsApi> {};

}  // namespace

TEST_P(Screenshot, FixtureSceneAtKnownPixels) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    buildFixture(w.engine());
    w.frames(2);
    keepScreenshot(w, "fixture_" + apiName(GetParam()));

    const Rgba clear{26, 26, 26};
    struct Probe {
        int x, y;
        Rgba want;
        const char* what;
    };
    // The side boxes' front faces are 9 units from the camera. With a 60 degree vertical view,
    // half the height there is 9 * tan(30) = 5.2 units, so a unit is 180 / 5.2 = 34.6 pixels, and
    // x = 4 lands 139 pixels from the middle: 320 - 139 = 181 and 320 + 139 = 459.
    const Probe probes[] = {
        {181, 180, {255, 0, 0}, "red box"},
        {320, 180, {0, 255, 0}, "green box"},
        {459, 180, {0, 0, 255}, "blue box"},
        {320, 110, clear, "between the title and the boxes"},
        {175, 20, {51, 51, 51}, "title panel corner"},
        {260, 320, {255, 255, 0}, "filled half of the bar"},
        {380, 320, clear, "empty half of the bar"},
        {95, 265, {255, 0, 255}, "filled quarter of the dial (top right)"},
        {45, 265, clear, "dial, top left"},
        {95, 315, clear, "dial, bottom right"},
        {45, 315, clear, "dial, bottom left"},
    };
    for (const Probe& p : probes) expectNear(w, p.x, p.y, p.want, p.what);
    EXPECT_EQ(w.renderer().stats().glError, 0u) << "every call is valid in this API";

    // The label's letters are white on the panel, inside the panel only.
    int white = 0;
    // Exactly the title panel's rectangle: 600 x 120 reference pixels, centred 90 below the top,
    // become x 170 to 470 and y 15 to 75.
    for (int y = 15; y < 75; ++y)
        for (int x = 170; x < 470; ++x) {
            Rgba p = w.pixel(x, y);
            // Each comparison adds 0 or 1. The panel's grey is 51, far below 220, so only nearly
            // white pixels count and the letters' soft edges mostly don't.
            white += p.r > 220 && p.g > 220 && p.b > 220;
        }
    EXPECT_GT(white, 800) << "the title's letters";
    // Half of the panel's 18000 pixels. The lower bound fails if the text is missing, this one if
    // glyphs come out as solid blocks.
    EXPECT_LT(white, 300 * 60 / 2) << "the title's letters cover part of the panel only";
}

// Nothing but cameras is in the scene, so any pixel shows the clear colour of the camera that
// drew, and one probe is enough.
TEST_P(Screenshot, TheEnabledCameraWithTheHighestDepthDraws) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    addCamera(e, "Low", Vec3(0), Color{1, 0, 0, 1}, 0);
    sk::Camera& high = addCamera(e, "High", Vec3(0), Color{0, 1, 0, 1}, 1);
    const Rgba red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    w.frame();
    expectNear(w, 10, 10, green, "depth 1 over depth 0");
    high.setEnabled(false);
    w.frame();
    expectNear(w, 10, 10, red, "only the low camera is enabled");
    high.setEnabled(true);
    // Created after High was enabled again, so this camera is the latest enabled of the two at
    // depth 1.
    sk::Camera& tie = addCamera(e, "Tie", Vec3(0), Color{0, 0, 1, 1}, 1);
    w.frame();
    expectNear(w, 10, 10, blue, "equal depths: the one enabled last");
    // Hides the whole object rather than disabling the component, the other way a camera can drop
    // out of the choice. High must win again, not Low.
    tie.object().setActive(false);
    w.frame();
    expectNear(w, 10, 10, green, "its object hidden: back to the other");
}

// Runs of one image gather quads from all over the canvas, but never past a
// quad that overlaps: a later disc stays on the panel it covers. A disc's
// plain middle shows its tint exactly.
TEST_P(Screenshot, CanvasImagesKeepTheirOrderWhereTheyOverlap) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    addCamera(e, "Main Camera", Vec3(0, 0, -10), kClear);
    sk::SceneObject& canvas = addCanvas(e);
    // Every image is 200 x 200 with its bottom-left corner at (x, 400), so in the window it is 100
    // pixels wide from x / 2 and its middle row is y = 110.
    auto image = [&](const char* name, float x, const char* sprite, Color c) -> sk::Image& {
        auto& img = addUi(e, name, &canvas, Vec2(0, 0), Vec2(200, 200), Vec2(x, 400), Vec2(0, 0)).add<sk::Image>();
        img.sprite = sprite;
        img.color = c;
        return img;
    };
    // Nearly whole: a run of the disc's image with no plain middle of its own.
    sk::Image& first = image("Red disc", 40, "ui/round", Color{1, 0, 0, 1});
    first.filled = true;
    first.fillMethod = sk::FillMethod::Horizontal;
    first.setFillAmount(0.999f);
    image("Green panel", 400, "", Color{0, 1, 0, 1});
    // Window x 250 to 350, over the right half of the panel's 200 to 300. It shares its sprite
    // with the red disc, and if it were gathered into that disc's run, the panel would be drawn
    // over it and the probe at 275 would read green.
    image("Blue disc", 500, "ui/round", Color{0, 0, 1, 1});
    image("Yellow disc", 800, "ui/round", Color{1, 1, 0, 1});
    w.frames(2);
    keepScreenshot(w, "canvas_order_" + apiName(GetParam()));
    // The window shows reference pixels at half size, top row first.
    expectNear(w, 70, 110, Rgba{255, 0, 0}, "the first disc", 1);
    expectNear(w, 225, 110, Rgba{0, 255, 0}, "the panel beside the disc over it", 1);
    expectNear(w, 275, 110, Rgba{0, 0, 255}, "the disc drawn after the panel covers it", 1);
    // The disc's centre is at x 300 and its radius is 50, so 257 is 43 pixels out: inside the
    // circle, but close to its edge.
    expectNear(w, 257, 110, Rgba{0, 0, 255}, "with its rim too", 1);
    expectNear(w, 450, 110, Rgba{255, 255, 0}, "the last disc's middle", 1);
    EXPECT_EQ(w.renderer().stats().glError, 0u);
}

TEST_P(Screenshot, TheSkyTurnsWithItsRotation) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    sk::SceneObject& cam = e.createObject("Main Camera");
    cam.transform().setLocalEulerAngles(Vec3(-20, 0, 0));  // looking up a little
    cam.add<sk::Camera>();
    auto& sky = e.createObject("Sky").add<sk::Sky>();
    auto sumOfDifferences = [&](std::vector<uint8_t>& before) {
        // Fetches the latest frame first; without it the sum would compare against pixels read
        // earlier.
        w.readBack();
        long d = 0;
        for (size_t i = 0; i < before.size(); ++i) d += std::abs(int(before[i]) - int(w.pixels()[i]));
        return d;
    };
    w.frame();
    w.readBack();
    // A copy, because the later readbacks replace the window's own pixels.
    std::vector<uint8_t> first = w.pixels();
    w.frame();
    // A zero here shows that frames repeat exactly, so the difference measured after the turn
    // comes from the rotation alone.
    EXPECT_EQ(sumOfDifferences(first), 0) << "an unturned sky stays put";
    sky.setRotation(120);
    w.frame();
    keepScreenshot(w, "sky_turned_" + apiName(GetParam()));
    EXPECT_GT(sumOfDifferences(first), static_cast<long>(kW) * kH / 4) << "turned 120 degrees, the clouds moved";
}

TEST_P(Screenshot, SunShadowsFallOnlyWhenTheLightCastsThem) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    w.renderer().settings().shadows = true;  // off by default; the light still decides
    sk::Engine& e = w.engine();
    sk::SceneObject& cam = e.createObject("Main Camera");
    cam.transform().setLocalPosition(Vec3(0, 8, -8));
    cam.transform().setLocalEulerAngles(Vec3(45, 0, 0));
    cam.add<sk::Camera>();
    sk::SceneObject& sun = e.createObject("Sun");
    sun.transform().setLocalEulerAngles(Vec3(90, 0, 0));  // straight down
    auto& light = sun.add<sk::Light>();
    light.shadows = true;
    auto grey = sk::Material::create("Ground");
    grey->setColor(Color{0.8f, 0.8f, 0.8f, 1});
    addBox(e, "Ground", Vec3(0), Vec3(1), grey, sk::PrimitiveShape::Plane);
    // The roof covers x 2 to 4 and z -1 to 1, and a sun straight overhead drops its shadow
    // directly below. The camera still sees (3, 0, 0): its line of sight passes the roof's height
    // at about z = -2, in front of the near edge.
    addBox(e, "Roof", Vec3(3, 2, 0), Vec3(2, 0.2f, 2), grey);
    // The camera looks at the origin: the roof's shadow lies at (3, 0, 0),
    // open ground at (-3, 0, 0); both are on screen at these pixels.
    auto screenOf = [&](Vec3 p) {
        // Turns the point into camera space, where z is the depth ahead. For (3, 0, 0) that gives
        // x 3, y 0 and depth 11.3.
        Vec3 rel = glm::inverse(cam.transform().rotation()) * (p - cam.transform().position());
        float t = std::tan(30 * sk::kDeg2Rad);
        // Multiplying by t first keeps the aspect ratio in floating point; kW / kH alone would be
        // integer division and give 1. For the shaded point x is 3 / (11.3 * 0.577 * 1.78) = 0.26,
        // or pixel 402; the open point mirrors it at 237.
        float x = rel.x / (rel.z * t * kW / kH), y = rel.y / (rel.z * t);
        return Vec2((x * 0.5f + 0.5f) * kW, (0.5f - y * 0.5f) * kH);
    };
    const Vec2 shade = screenOf(Vec3(3, 0, 0)), open = screenOf(Vec3(-3, 0, 0));
    w.frames(2);
    keepScreenshot(w, "shadows_" + apiName(GetParam()));
    Rgba s = w.pixel(int(shade.x), int(shade.y)), o = w.pixel(int(open.x), int(open.y));
    EXPECT_LT(s.r + 60, o.r) << "under the roof is darker than open ground";
    // The renderer's own shadow setting stays on, so only the light's flag can remove the shadow.
    light.shadows = false;
    w.frame();
    s = w.pixel(int(shade.x), int(shade.y));
    o = w.pixel(int(open.x), int(open.y));
    EXPECT_NEAR(s.r, o.r, 4) << "with shadows switched off the ground is lit alike";
}

TEST_P(Screenshot, DrawingARunningSceneAllocatesNothing) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    w.renderer().settings().shadows = true;
    buildFixture(e);
    sk::SceneObject& sun = e.createObject("Sun");
    sun.transform().setLocalEulerAngles(Vec3(50, -30, 0));
    sun.add<sk::Light>().shadows = true;
    e.createObject("Sky").add<sk::Sky>();
    auto lit = sk::Material::create("Lit");
    addBox(e, "Lit", Vec3(0, -2, 2), Vec3(3, 1, 3), lit, sk::PrimitiveShape::Sphere);
    sk::SceneObject& clock = e.createObject("Clock");
    clock.transform().setLocalPosition(Vec3(0, 3, 5));
    clock.add<sk::TextMesh>().setText("9 : 59");
    sk::SceneObject& lamp = e.createObject("Lamp");
    lamp.transform().setLocalPosition(Vec3(2, 2, -2));
    auto& flare = lamp.add<sk::LensFlare>();
    w.renderer().toggleFrameTimes();
    // Lets whatever is set up on first use happen before the count starts.
    w.frames(20);
    keepScreenshot(w, "busy_" + apiName(GetParam()));
    w.renderer().listen(false);
    const uint64_t before = skalloc::allocations();
    for (int i = 0; i < 30; ++i) {
        flare.setEnabled(i % 10 < 5);  // a police light blinking
        // As long as the text drawn while warming up, so the changing label never needs more room
        // than it had.
        clock.get<sk::TextMesh>()->setText(i % 2 ? "9 : 58" : "9 : 57");
        // Draws without stepping the engine: the count covers the renderer and the two setters
        // above, not a whole engine frame.
        w.renderer().draw();
    }
    EXPECT_EQ(skalloc::allocations(), before);
    EXPECT_EQ(w.renderer().stats().glError, 0u) << "shadows, sky, text, flares and the overlay are valid in this API";
    // The title's seven letters alone would not pass this, so other text must have been drawn too.
    EXPECT_GT(w.renderer().stats().textGlyphs, 10);
}

// Runs every test above once per API and names each run after it, as in
// Apis/Screenshot.TheSkyTurnsWithItsRotation/Gles.
INSTANTIATE_TEST_SUITE_P(Apis, Screenshot, ::testing::Values(GraphicsApi::Desktop, GraphicsApi::Gles),
                         [](const auto& info) { return apiName(info.param); });
