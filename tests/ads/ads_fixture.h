// A test world with the advert service attached to its engine, reset to what a
// fresh process has, and a record of what the callbacks saw.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_service.h"
#include "ads/scripted_ads.h"
#include "engine/text.h"
#include "test_world.h"

namespace adstest {

// Members are public so that tables of cases can act through the fixture.
class AdsTest : public ::testing::Test {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        script.reset();
        service.attach(world.engine(), settings());
    }
    virtual ads::AdSettings settings() const { return {}; }

    sk::Engine& engine() { return world.engine(); }
    void frame(float dt = kFrame) { engine().frame(dt); }

    // Callbacks that note what they got, and in which frame.
    ads::InterstitialCallback noteInterstitial(std::string tag = "interstitial") {
        return [this, tag](const std::string& network) {
            seen.push_back(sk::toText(tag, " from ", network, " in frame ", engine().time().frameCount));
        };
    }
    ads::RewardedCallback noteRewarded(std::string tag = "rewarded") {
        return [this, tag](bool completed, const std::string& network) {
            seen.push_back(sk::toText(tag, " ", completed, " from ", network, " in frame ",
                                      engine().time().frameCount));
        };
    }

    sktest::TestWorld world;
    ads::AdService& service = ads::AdService::get();
    ads::ScriptedAds script;
    std::vector<std::string> seen;
};

}  // namespace adstest
