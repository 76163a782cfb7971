// The offline service's adverts: the game advertising its own routes, tracks
// and buses. Plain constant text, so showing one never allocates.
#pragma once

#include <cstddef>

namespace ads {

struct HouseAd {
    const char* headline;
    const char* body;
    const char* callToAction;
};

// The adverts in the order they take turns; at least one.
const HouseAd& houseAd(size_t turn);  // wraps around
size_t houseAdCount();

}  // namespace ads
