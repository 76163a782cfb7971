// Every scene the game loads, by the names the build list gives them. The
// names are the contract between the scripts that load scenes and the content.
#pragma once

#include <string>

namespace state {

inline constexpr const char* kSceneMainMenu1 = "MainMenu 1";    // splash, outcome screens, pause Home
inline constexpr const char* kSceneMainMenu = "MainMenu";       // mode selection, list of routes
inline constexpr const char* kSceneLevelSelection = "LevelSelection";
inline constexpr const char* kSceneEnvironmentSelection = "Environment Selection";
inline constexpr const char* kSceneBusSelection = "BusSelection";  // the garage
inline constexpr const char* kSceneLevel1 = "Level1";           // the ball-run tracks; Next while CurrentLevel <= 9
inline constexpr const char* kSceneProvingGround = "Proving Ground";  // test scene, reached by no menu
// The loading screen loads the scene at this build position (counting from 0).
inline constexpr int kLoadingScreenBuildIndex = 3;

// "Level" + n: the bus route chosen in the list variant of the level selection.
std::string levelSceneName(int n);

}  // namespace state
