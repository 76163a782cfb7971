// The saved progress: every key of the save store, with its type and the
// default its readers pass. Scenes pass information to each other only through
// these keys; the same keys carry progress between runs of the game.
#pragma once

#include <string>

namespace state {

// Integer keys.
inline constexpr const char* kCurrentLevel = "CurrentLevel";  // the level to play next
inline constexpr const char* kTotalLevels = "totalLevels";    // levels 1..totalLevels are open
inline constexpr const char* kUserCash = "UserCash";          // whole units
inline constexpr const char* kSelectedBus = "SelectedBus";    // 1..5, chosen in the garage
inline constexpr const char* kSelectedMode = "SelectedMode";  // 1 Free, 2 Time trial, 3 Arcade (no level reads it)
inline constexpr const char* kControls = "Controls";          // 1 steering wheel, 2 buttons, 3 tilt
inline constexpr const char* kShowRateDialog = "ShowRateDialog";  // main-menu openings, counting from 1
inline constexpr const char* kAlreadyRated = "AlreadyRated";      // 1 once the player agreed to rate

// Float keys.
inline constexpr const char* kTime = "Time";          // physics clock, seconds, as of the latest frame
inline constexpr const char* kBusSpeed = "BusSpeed";  // signed forward speed, m/s
inline constexpr const char* kJoyStickValX = "JoyStickValX";
inline constexpr const char* kJoyStickValY = "JoyStickValY";

// Defaults the readers pass. Two readers of "CurrentLevel" differ on purpose:
// the level controller's set-up reads it as a 0-based index (default 0), while
// its completion reads it with default 1.
inline constexpr int kCurrentLevelDefaultSetUp = 0;
inline constexpr int kCurrentLevelDefaultOnWin = 1;
inline constexpr int kTotalLevelsDefault = 1;
inline constexpr int kControlsDefault = 2;
inline constexpr int kShowRateDialogDefault = 1;

// Composite keys: a literal prefix, the plain decimal number, a literal suffix.
// Level 10's stars are "level10stars".
std::string levelStarsKey(int levelNumber);  // "level" + n + "stars", n 1-based
std::string busStatusKey(int busNumber);     // "Bus" + n + "Status", n 2..5 (bus 1 is always owned)

}  // namespace state
