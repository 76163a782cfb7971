/*
 * Turns KEY=VALUE texts into typed settings and later writes them to the save store. A known key
 * dictates its type; for an unknown key the value decides, a whole number becoming an int and
 * other numbers a float. Parsing needs no store, so a bad setting is refused before an engine
 * exists.
 */
#include "store_settings.h"

#include <charconv>
#include <cmath>

#include "engine/save_store.h"
#include "state/keys.h"

namespace skapp {

namespace {

bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// prefix + a decimal number + suffix, as the composite keys are built.
bool isComposite(std::string_view key, std::string_view prefix, std::string_view suffix) {
    // The part between must hold at least one character, so "levelstars" fails while
    // "level12stars" leaves "12" for the digit test.
    if (key.size() <= prefix.size() + suffix.size()) return false;
    if (key.substr(0, prefix.size()) != prefix || key.substr(key.size() - suffix.size()) != suffix) return false;
    return isDigits(key.substr(prefix.size(), key.size() - prefix.size() - suffix.size()));
}

// from_chars takes no leading '+'; a command line may well have one.
std::string_view withoutPlus(std::string_view s) {
    // "+5" becomes "5", but "+-5" keeps its plus so that from_chars refuses it.
    return s.size() > 1 && s[0] == '+' && s[1] != '-' ? s.substr(1) : s;
}

bool parseInt(std::string_view s, int& out) {
    s = withoutPlus(s);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseFloat(std::string_view s, float& out) {
    s = withoutPlus(s);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

KeyType savedKeyType(std::string_view key) {
    for (const char* k : {state::kTime, state::kBusSpeed, state::kJoyStickValX, state::kJoyStickValY})
        if (key == k) return KeyType::Float;
    for (const char* k : {state::kCurrentLevel, state::kTotalLevels, state::kUserCash, state::kSelectedBus,
                          state::kSelectedMode, state::kControls, state::kShowRateDialog, state::kAlreadyRated})
        if (key == k) return KeyType::Int;
    if (isComposite(key, "level", "stars") || isComposite(key, "Bus", "Status")) return KeyType::Int;
    return KeyType::Unknown;
}

bool parseStoreSetting(std::string_view text, StoreSetting& out, std::string& error) {
    const size_t eq = text.find('=');
    // Position 0 means an empty key.
    if (eq == std::string_view::npos || eq == 0) {
        error = "--set needs KEY=VALUE (got '" + std::string(text) + "')";
        return false;
    }
    const std::string_view key = text.substr(0, eq);
    const std::string_view value = text.substr(eq + 1);
    // Starts from a fresh setting, so nothing from an earlier use of `out` remains.
    out = StoreSetting{std::string(key)};
    const KeyType type = savedKeyType(key);
    // A float key skips this attempt, so "5" is stored for it as a float. For an unknown key "5"
    // ends here as an int, while "5.5", or a whole number too large for an int, goes on to the
    // float parse.
    if (type != KeyType::Float && parseInt(value, out.intValue)) return true;
    if (type == KeyType::Int) {
        error = "--set " + std::string(text) + ": \"" + std::string(key) + "\" holds a whole number";
        return false;
    }
    out.isInt = false;
    if (parseFloat(value, out.floatValue)) return true;
    error = "--set " + std::string(text) + ": the value must be a number";
    return false;
}

// Writes in the order given, so when a key is repeated with the same type the last value stands.
void applyStoreSettings(sk::SaveStore& store, const std::vector<StoreSetting>& settings) {
    for (const StoreSetting& s : settings) {
        if (s.isInt)
            store.setInt(s.key, s.intValue);
        else
            store.setFloat(s.key, s.floatValue);
    }
}

}  // namespace skapp
