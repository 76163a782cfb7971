// Scripted presses on the advert layer.
#include "ads/scripted_ads.h"

namespace ads {

// The layer's AdClosed goes through finish() before its truth value tells the caller whether an
// advert was there to close.
bool ScriptedAds::skipCurrent() {
    service_.noticeLostEngine();
    AdClosed c = service_.layer_.pressButton();
    service_.finish(c);
    return static_cast<bool>(c);
}

bool ScriptedAds::finishCurrent() {
    service_.noticeLostEngine();
    AdClosed c = service_.layer_.runOut();
    service_.finish(c);
    return static_cast<bool>(c);
}

}  // namespace ads
