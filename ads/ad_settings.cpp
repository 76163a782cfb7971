// Reading the advert settings file.
#include "ads/ad_settings.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/file_read.h"
#include "engine/json_read.h"
#include "engine/log.h"

namespace ads {
namespace {

using Json = nlohmann::json;

bool readSeconds(const Json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d <= 0.0 || d > AdSettings::kMaxSeconds) return false;
    // A duration too small for a float (6e-52) would become 0: an advert that
    // never starts its clock.
    const float f = static_cast<float>(d);
    if (!(f > 0.0f)) return false;
    out = f;
    return true;
}

AdSettings fail(const std::string& name, const std::string& problem, std::string* error) {
    std::string message = "ads: " + name + ": " + problem + "; using the default advert settings";
    sk::log().error(message);
    if (error) *error = std::move(message);
    return AdSettings{};
}

}  // namespace

std::string AdSettings::defaultPath() {
    // Relative XDG directories are to be ignored, as for the save file.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/skarrowdelve/ads.json";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.config/skarrowdelve/ads.json";
    return "skarrowdelve-ads.json";
}

AdSettings AdSettings::load(const std::string& path, std::string* error, bool required) {
    if (error) error->clear();
    std::string text, why;
    switch (sk::readFileLimited(path, sk::file_limits::kSettings, text, why)) {
        case sk::FileRead::Ok: break;
        case sk::FileRead::Missing:
            // Nothing written yet: the defaults are the settings, unless the file was asked for.
            if (!required) return AdSettings{};
            return fail(path, "there is no such file", error);
        case sk::FileRead::Failed: return fail(path, why.substr(std::min(why.size(), path.size() + 2)), error);
    }
    return parse(text, path, error);
}

AdSettings AdSettings::parse(const std::string& text, const std::string& name, std::string* error) {
    if (error) error->clear();
    Json doc;
    std::string problem;
    if (!sk::parseJsonStrict(text, doc, problem)) return fail(name, "it is not valid JSON (" + problem + ")", error);
    if (!doc.is_object()) return fail(name, "it must hold one JSON object", error);

    AdSettings s;
    for (const auto& [key, value] : doc.items()) {
        if (key == "fill") {
            if (!value.is_boolean()) return fail(name, "field 'fill' must be true or false", error);
            s.fill = value.get<bool>();
        } else if (key == "interstitialSeconds" || key == "rewardedSeconds") {
            float& target = key == "interstitialSeconds" ? s.interstitialSeconds : s.rewardedSeconds;
            if (!readSeconds(value, target))
                return fail(name,
                            "field '" + key + "' must be a number of seconds above 0 and at most 600 (found " +
                                value.dump() + ")",
                            error);
        } else {
            // A newer or misspelt field: say so, but keep the rest of the file.
            sk::log().warning("ads: " + name + ": unknown field '" + key + "' is ignored");
        }
    }
    return s;
}

}  // namespace ads
