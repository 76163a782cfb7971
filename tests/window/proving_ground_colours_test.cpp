// Proving Ground at 1280 x 720, 120 frames in (behind its objective dialog),
// as the first picture a player sees of the city: a rich one, not a few flat
// fills. Counted on an 8-pixel grid, as a glance would take it in.
#include <gtest/gtest.h>

#include <set>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "engine/scene_manager.h"
#include "game_types.h"
#include "window_fixture.h"

namespace {

struct ProvingGroundColours : ::testing::TestWithParam<sk::GraphicsApi> {};

TEST_P(ProvingGroundColours, TheFirstViewHasAtLeastSixHundredColours) {
    wintest::WindowWorld w(1280, 720, GetParam());
    ASSERT_TRUE(w.ready()) << w.error();
    skapp::registerGameTypes();
    ads::ScriptedAds(ads::AdService::get()).reset();
    ads::AdService::get().attach(w.engine(), ads::AdSettings{});
    sk::Engine& e = w.engine();
    ASSERT_TRUE(e.scenes().loadBuildList(e.config().contentDir + "/build.json"));
    ASSERT_TRUE(e.scenes().switchTo(e.scenes().indexOf("Proving Ground")));
    w.frames(120);
    w.readBack();
    std::set<uint32_t> colours;
    for (int y = 0; y < 720; y += 8)
        for (int x = 0; x < 1280; x += 8) {
            const wintest::Rgba p = w.pixel(x, y);
            colours.insert(static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 | static_cast<uint32_t>(p.b));
        }
    EXPECT_GE(colours.size(), 600u);
    ads::AdService::get().detach();
}

INSTANTIATE_TEST_SUITE_P(Apis, ProvingGroundColours, ::testing::Values(sk::GraphicsApi::Desktop, sk::GraphicsApi::Gles));

}  // namespace
