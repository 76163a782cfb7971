// --set KEY=VALUE: values written into the save store before the first scene
// starts, so that a run can begin at any level with any progress. The key's
// type is the one the game reads it with; a key the game does not know is an
// integer when VALUE is a whole number and a float otherwise.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sk {
class SaveStore;
}

namespace skapp {

struct StoreSetting {
    std::string key;
    bool isInt = true;
    int intValue = 0;
    float floatValue = 0;
};

enum class KeyType { Int, Float, Unknown };
KeyType savedKeyType(std::string_view key);

// Parses "KEY=VALUE". On error returns false with the reason in `error`.
bool parseStoreSetting(std::string_view text, StoreSetting& out, std::string& error);

// Writes the settings in order (a later one for the same key wins).
void applyStoreSettings(sk::SaveStore& store, const std::vector<StoreSetting>& settings);

}  // namespace skapp
