// The advert settings file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/ad_settings.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (sk::log().setStdout(false), true);
    (void)quiet;
    std::string error;
    const ads::AdSettings s =
        ads::AdSettings::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", &error);
    // Whatever the file says, the durations stay ones an advert can run for.
    if (!(s.interstitialSeconds > 0 && s.interstitialSeconds <= ads::AdSettings::kMaxSeconds)) __builtin_trap();
    if (!(s.rewardedSeconds > 0 && s.rewardedSeconds <= ads::AdSettings::kMaxSeconds)) __builtin_trap();
    return 0;
}
