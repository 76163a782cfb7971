// The soak bot ("--bot soak"): plays a level for as long as the run lasts by
// pressing, at random, whatever on-screen controls are shown, the way a restless
// child would: taps buttons, holds pedals and triggers for a while (up to three
// at once), drags what it holds (the steering wheel turns), pauses and resumes,
// and restarts. The choices come from a generator seeded by --seed, so a seed
// replays the same run.
//
// It stays in the scene it started in: it does not press controls that leave
// the level for another scene ("Home", "Next", "Quit", "Exit"), and should the
// level move on by itself it loads its scene again after five seconds.
//
// It also watches the run: every half second of frames it checks the pose of
// every active object and logs "soak: NaN pose on <path> ..." as an error for
// any that is not a number; and every simulated minute it logs
// "soak: minute <m>, rss <kB> kB, <n> NaN poses" with the process's resident
// memory, which tools/soak/soak.sh turns into a report.
#pragma once

#include "bots/player.h"

namespace sktools {

PlayerTask soak(Player& p);

}  // namespace sktools
