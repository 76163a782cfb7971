/*
 * Makes the folder's behaviours known to the engine through one explicit call, so registration
 * does not depend on static initialisation. A new behaviour needs its header included here and its
 * own line in registerBallrunTypes(); EntryFilter has none because it is a plain member, not a
 * component.
 */
#include "ballrun/register.h"

#include "ballrun/ball_cameras.h"
#include "ballrun/coin_script.h"
#include "ballrun/hazards.h"
#include "ballrun/playercontroller.h"
#include "ballrun/respawn.h"
#include "ballrun/stunt_final_position.h"
#include "ballrun/time_lord.h"
#include "engine/registry.h"

namespace ballrun {

void registerBallrunTypes() {
    sk::registerType<playercontroller>();
    sk::registerType<BallMoveScript>();
    sk::registerType<TimeLord>();
    sk::registerType<ChkPointScript>();
    sk::registerType<RsetScript>();
    sk::registerType<CoinScript>();
    sk::registerType<HammerScript>();
    sk::registerType<StuntFailScript>();
    sk::registerType<Destroy>();
    sk::registerType<StuntFinalPosition>();
    sk::registerType<CollisionDetection>();
    sk::registerType<CamTransformScript>();
    sk::registerType<cameraMove>();
}

}  // namespace ballrun
