// Ironsights: its description for the content and scripts.
#include "game/weapons/ironsights.h"

#include "game/weapons/weapon_behavior.h"

namespace game {

CS_DEFINE_TYPE(Ironsights, engine::Behaviour)
void Ironsights::Reflect(engine::TypeBuilder<Ironsights>& t) {
    t.Field("defaultFov", &Ironsights::defaultFov)
        .Field("zoomMode", &Ironsights::zoomMode)
        .Field("reloading", &Ironsights::reloading)
        .Field("dzAiming", &Ironsights::dzAiming)
        .Field("rollReturnSpeed", &Ironsights::rollReturnSpeed)
        .Field("rollReturnSpeedSwim", &Ironsights::rollReturnSpeedSwim)
        .Field("walkStrafeRoll", &Ironsights::walkStrafeRoll)
        .Field("sprintStrafeRoll", &Ironsights::sprintStrafeRoll)
        .Field("lookRoll", &Ironsights::lookRoll)
        .Field("btLookRoll", &Ironsights::btLookRoll)
        .Field("swimLookRoll", &Ironsights::swimLookRoll)
        .Field("idleBobAmt", &Ironsights::idleBobAmt)
        .Field("swimBobAmt", &Ironsights::swimBobAmt)
        .Field("side", &Ironsights::side)
        .Field("jumpAmt", &Ironsights::jumpAmt)
        .Field("switchMove", &Ironsights::switchMove)
        .Field("climbMove", &Ironsights::climbMove)
        .Field("gun", &Ironsights::gun)
        .Field("gunObj", &Ironsights::gunObj)
        .Field("WeaponBehaviorComponent", &Ironsights::WeaponBehaviorComponent);
}

}  // namespace game
