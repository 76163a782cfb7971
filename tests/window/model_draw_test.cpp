// Vertex colours on screen: inline triangles whose corners carry colours, and
// a model file whose baked colours draw the façade's palette, in GL and GLES;
// and a model's glass seen through from inside.
#include "engine/assets/model.h"
#include "window_fixture.h"

using namespace wintest;
using sk::Color;
using sk::GraphicsApi;
using sk::Vec3;

namespace {

constexpr int kW = 320, kH = 180;

class ModelDraw : public ::testing::TestWithParam<GraphicsApi> {};

}  // namespace

TEST_P(ModelDraw, VertexColoursMultiplyTheMaterial) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    addCamera(e, "Main Camera", Vec3(0, 0, -10), Color{0, 0, 0, 1});
    // A wall across the view: its left half's corners red, its right half's blue.
    sk::MeshData d;
    d.vertices = {{-20, -20, 0}, {-20, 20, 0}, {0, 20, 0}, {0, -20, 0}, {0, -20, 0}, {0, 20, 0}, {20, 20, 0}, {20, -20, 0}};
    d.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    d.colors = {red, red, red, red, blue, blue, blue, blue};
    sk::SceneObject& wall = e.createObject("Wall");
    auto& r = wall.add<sk::MeshRenderer>();
    std::string why;
    ASSERT_TRUE(r.setMeshData(d, &why)) << why;
    r.setSharedMaterial(unlit(Color{1, 1, 0.5f, 1}));  // yellowish: blue times it keeps half
    w.frames(2);
    Rgba left = w.pixel(kW / 4, kH / 2), right = w.pixel(3 * kW / 4, kH / 2);
    EXPECT_GT(left.r, 240);
    EXPECT_LT(left.g + left.b, 10);
    EXPECT_LT(right.r + right.g, 10);
    EXPECT_NEAR(right.b, 128, 6);
    EXPECT_EQ(w.renderer().stats().glError, 0u);
}

TEST_P(ModelDraw, AModelsBakedColoursReachTheScreen) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    // Facing the teal façade's upper floors from across the street.
    addCamera(e, "Main Camera", Vec3(0, 7.5f, -3), Color{0, 0, 0, 1});
    e.createObject("Sun").add<sk::Light>();
    sk::SceneObject& block = e.createObject("Block");
    auto& m = block.add<sk::Model>();
    m.path = "models/facade_3floor_teal.glb";
    std::string error;
    ASSERT_TRUE(m.instantiate(&error)) << error;
    w.frames(2);
    // Teal wall beside the window: green and blue well above red.
    Rgba wall = w.pixel(kW / 2 - 55, kH / 2);
    EXPECT_GT(wall.g, wall.r + 30) << wall.r << "," << wall.g << "," << wall.b;
    EXPECT_GT(wall.b, wall.r + 20) << wall.r << "," << wall.g << "," << wall.b;
    EXPECT_EQ(w.renderer().stats().glError, 0u);
}

TEST_P(ModelDraw, FromTheDriversSeatTheWindscreenShowsWhatIsOutside) {
    WindowWorld w(kW, kH, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    sk::Engine& e = w.engine();
    // The city bus's driver's eyes (its prefab's DriverView), looking ahead at
    // a green world; nothing else on screen blends before the glass does.
    addCamera(e, "Main Camera", Vec3(-0.6f, 2.2f, 4.25f), Color{0, 1, 0, 1});
    e.createObject("Sun").add<sk::Light>();
    sk::SceneObject& bus = e.createObject("Bus1");
    auto& m = bus.add<sk::Model>();
    m.path = "models/bus1.glb";
    std::string error;
    ASSERT_TRUE(m.instantiate(&error)) << error;
    w.frames(1);
    Rgba ahead = w.pixel(kW / 2, kH / 2 - 10);
    EXPECT_GT(ahead.g, 100) << ahead.r << "," << ahead.g << "," << ahead.b << ": the glass is see-through";
    EXPECT_GT(ahead.g, ahead.r + 50) << ahead.r << "," << ahead.g << "," << ahead.b;
    EXPECT_EQ(w.renderer().stats().glError, 0u);
}

INSTANTIATE_TEST_SUITE_P(Apis, ModelDraw, ::testing::Values(GraphicsApi::Desktop, GraphicsApi::Gles));
