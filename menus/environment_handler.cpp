#include "menus/environment_handler.h"

#include "ads/ad_service.h"
#include "engine/scene_manager.h"
#include "play/gameplay_script.h"
#include "state/scenes.h"

void EnvironmentHandler::describe(sk::TypeBuilder<EnvironmentHandler>& t) {
    t.op("EnvironmentButtonClicked", &EnvironmentHandler::EnvironmentButtonClicked)
        .op("BackButtonClicked", &EnvironmentHandler::BackButtonClicked);
}

// No click sound and no advert on the way into the garage.
void EnvironmentHandler::EnvironmentButtonClicked(int32_t index) {
    GameConstants::enviormentNo = index;
    engine().scenes().load(state::kSceneBusSelection);
}

// The service is not started here: an advert asked for before Start is shown
// just the same.
void EnvironmentHandler::BackButtonClicked() {
    ads::AdService::get().ShowInterstitialAd(&EnvironmentHandler::InterstitialClosed);
    engine().scenes().load(state::kSceneMainMenu);
}

void EnvironmentHandler::InterstitialClosed(const std::string& advertiser) {
    sk::log().print("Interstitial closed from: ", advertiser, " -> Resume Game ");
}
