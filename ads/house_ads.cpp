// What the house adverts say.
#include "ads/house_ads.h"

#include <array>

namespace ads {
namespace {

// Holds the fixed advert texts and hands them out by turn number, in table order. The array size
// must match the rows: extra rows do not compile, and missing ones would put blank entries into
// the rotation.
constexpr std::array<HouseAd, 6> kHouseAds{{
    {"Try the hotel valet route!", "Pull up at the grand entrance and hand the keys to the valet.", "Drive now"},
    {"Pull them over!", "Stop the speeding car, step out and write the fine yourself.", "Start a patrol"},
    {"Ten ball-run tracks", "Roll past lasers, hammers and teleports to the finish flag.", "Roll now"},
    {"Five buses in the garage", "Watch a video, earn 500 cash and unlock the next bus.", "Visit the garage"},
    {"Three stars or bust", "Park in the bay before the clock runs out to earn every star.", "Beat the clock"},
    {"Passengers are waiting", "Board them at the stop and drop them at the last bay.", "Open the doors"},
}};

}  // namespace

// Any turn is valid because it wraps: turn 7 gives 7 % 6 = 1, the second row.
const HouseAd& houseAd(size_t turn) { return kHouseAds[turn % kHouseAds.size()]; }
size_t houseAdCount() { return kHouseAds.size(); }

}  // namespace ads
