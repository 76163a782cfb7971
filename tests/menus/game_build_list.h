// The game's build list as the menus see it, with stand-ins for level scenes.
//
// The menus load levels by name ("Level1", "Level11" … "Level20") and, for the
// loading screen, by build position 3. A stand-in is an empty code scene
// holding one root object "StandIn", put where the game's order puts the level
// ("Level1" at position 3, the bus routes before "Proving Ground"), so a test
// sees which level a button asked for without playing it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/scene_manager.h"
#include "state/scenes.h"

namespace menutest {

enum class Levels {
    StandIn,  // every level scene is a stand-in (menu tests)
    AsBuilt,  // the levels the content has, stand-ins for the others (end-to-end runs)
};

inline constexpr const char* kStandIn = "StandIn";

inline bool isLevelScene(const std::string& name) {
    if (name == state::kSceneLevel1) return true;
    for (int n = 11; n <= 20; ++n)
        if (name == state::levelSceneName(n)) return true;
    return false;
}

inline void loadGameBuildList(sk::Engine& e, Levels levels) {
    const std::string path = e.config().contentDir + "/build.json";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    const nlohmann::json doc = nlohmann::json::parse(in);

    struct Entry {
        std::string name, file;  // no file: a stand-in
    };
    std::vector<Entry> list;
    for (const auto& s : doc.at("scenes")) {
        Entry entry{s.at("name").get<std::string>(), s.at("file").get<std::string>()};
        if (levels == Levels::StandIn && isLevelScene(entry.name)) entry.file.clear();
        list.push_back(std::move(entry));
    }
    auto has = [&](const std::string& name) {
        for (const Entry& entry : list)
            if (entry.name == name) return true;
        return false;
    };
    if (!has(state::kSceneLevel1)) {
        ASSERT_GE(list.size(), static_cast<size_t>(state::kLoadingScreenBuildIndex)) << path;
        list.insert(list.begin() + state::kLoadingScreenBuildIndex, Entry{state::kSceneLevel1, {}});
    }
    size_t routesAt = list.size();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == state::kSceneProvingGround) routesAt = i;
    for (int n = 11; n <= 20; ++n)
        if (!has(state::levelSceneName(n))) list.insert(list.begin() + routesAt++, Entry{state::levelSceneName(n), {}});

    for (Entry& entry : list) {
        if (entry.file.empty())
            e.scenes().addCodeScene(entry.name, [](sk::Engine& en) { en.createObject(kStandIn); });
        else
            e.scenes().addFileScene(entry.name, entry.file);
    }
}

}  // namespace menutest
