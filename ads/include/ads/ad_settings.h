// The advert service's own settings: whether adverts are available at all and
// how long the full-screen ones last. They live in a small JSON file of their
// own, never in the game's save store (the game reads none of them):
//
//   {"fill": true, "interstitialSeconds": 5, "rewardedSeconds": 15}
//
// Every field is optional. A missing file means the defaults; a broken one is
// reported once, naming the file and the field, and the defaults are used.
#pragma once

#include <string>

namespace ads {

struct AdSettings {
    bool fill = true;                 // false: every advert request finds nothing to show
    float interstitialSeconds = 5.0f;  // a full-screen advert closes itself after this
    float rewardedSeconds = 15.0f;     // a rewarded video's length, counted down on screen

    // Longest duration a file may ask for; anything longer is taken for a typo.
    static constexpr float kMaxSeconds = 600.0f;

    // $XDG_CONFIG_HOME/skarrowdelve/ads.json, else $HOME/.config/skarrowdelve/ads.json.
    static std::string defaultPath();

    // Reads `path`. On a broken file `error` (if given) receives the message
    // that was logged and the defaults come back; a missing file is no error
    // unless `required` (a file named on the command line). Files past
    // sk::file_limits::kSettings, and anything but a regular file, are broken.
    static AdSettings load(const std::string& path, std::string* error = nullptr, bool required = false);
    // The same for text already in memory; `name` is used in the message.
    static AdSettings parse(const std::string& text, const std::string& name, std::string* error = nullptr);
};

}  // namespace ads
