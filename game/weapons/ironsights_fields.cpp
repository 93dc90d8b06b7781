// Ironsights: its description for the content (see ironsights.h) and the checks its values pass at
// load.
#include <utility>

#include "engine/core/log.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

namespace Log = engine::Log;

// Binds the component's members to the string keys that content uses, and rejects bad numbers
// before they are used. Reflect pairs each key with a pointer to a member, mixing designer
// settings with running state such as the eased position, the reload flag and the weapon in hand.
// Validate then reads a few of those members, two view angles first and five bob speeds after, and
// stops at the first bad one with a message naming its key. It changes nothing on the object, so
// it can be repeated.
CS_DEFINE_TYPE(Ironsights, engine::Behaviour)
void Ironsights::Reflect(engine::TypeBuilder<Ironsights>& t) {
    using I = Ironsights;
    // The key is a separate string from the member pointer, so renaming a member leaves its key as
    // it was, while changing the string changes the name content must use. Members left out of
    // this chain, such as FovSmoothSpeed, aSource and the companion links, have no key here and
    // keep their header initialisers until code sets them.
    t.Field("playerObj", &I::playerObj)
        .Field("weaponObj", &I::weaponObj)
        .Field("CameraObj", &I::CameraObj)
        .Field("WeapCameraObj", &I::WeapCameraObj)
        .Field("pivot", &I::pivot)
        .Field("defaultFov", &I::defaultFov)
        .Field("sprintFov", &I::sprintFov)
        .Field("weaponCamFovDiff", &I::weaponCamFovDiff)
        .Field("nextFov", &I::nextFov)
        .Field("newFov", &I::newFov)
        .Field("zoomMode", &I::zoomMode)
        .Field("zoomSensitivity", &I::zoomSensitivity)
        .Field("sightsUpSnd", &I::sightsUpSnd)
        .Field("sightsDownSnd", &I::sightsDownSnd)
        .Field("reloading", &I::reloading)
        .Field("dzAiming", &I::dzAiming)
        .Field("nextPosX", &I::nextPosX)
        .Field("nextPosY", &I::nextPosY)
        .Field("nextPosZ", &I::nextPosZ)
        .Field("newPosX", &I::newPosX)
        .Field("newPosY", &I::newPosY)
        .Field("newPosZ", &I::newPosZ)
        .Field("zPosRec", &I::zPosRec)
        .Field("gunup", &I::gunup)
        .Field("gunPosSide", &I::gunPosSide)
        .Field("gunPosUp", &I::gunPosUp)
        .Field("gunPosBack", &I::gunPosBack)
        .Field("WalkHorizontalBobAmount", &I::WalkHorizontalBobAmount)
        .Field("WalkVerticalBobAmount", &I::WalkVerticalBobAmount)
        .Field("WalkBobPitchAmount", &I::WalkBobPitchAmount)
        .Field("WalkBobRollAmount", &I::WalkBobRollAmount)
        .Field("WalkBobYawAmount", &I::WalkBobYawAmount)
        .Field("WalkBobSpeed", &I::WalkBobSpeed)
        .Field("CrouchHorizontalBobAmount", &I::CrouchHorizontalBobAmount)
        .Field("CrouchVerticalBobAmount", &I::CrouchVerticalBobAmount)
        .Field("CrouchBobPitchAmount", &I::CrouchBobPitchAmount)
        .Field("CrouchBobRollAmount", &I::CrouchBobRollAmount)
        .Field("CrouchBobYawAmount", &I::CrouchBobYawAmount)
        .Field("CrouchBobSpeed", &I::CrouchBobSpeed)
        .Field("ProneHorizontalBobAmount", &I::ProneHorizontalBobAmount)
        .Field("ProneVerticalBobAmount", &I::ProneVerticalBobAmount)
        .Field("ProneBobPitchAmount", &I::ProneBobPitchAmount)
        .Field("ProneBobRollAmount", &I::ProneBobRollAmount)
        .Field("ProneBobYawAmount", &I::ProneBobYawAmount)
        .Field("ProneBobSpeed", &I::ProneBobSpeed)
        .Field("ZoomHorizontalBobAmount", &I::ZoomHorizontalBobAmount)
        .Field("ZoomVerticalBobAmount", &I::ZoomVerticalBobAmount)
        .Field("ZoomBobPitchAmount", &I::ZoomBobPitchAmount)
        .Field("ZoomBobRollAmount", &I::ZoomBobRollAmount)
        .Field("ZoomBobYawAmount", &I::ZoomBobYawAmount)
        .Field("ZoomBobSpeed", &I::ZoomBobSpeed)
        .Field("SprintHorizontalBobAmount", &I::SprintHorizontalBobAmount)
        .Field("SprintVerticalBobAmount", &I::SprintVerticalBobAmount)
        .Field("SprintBobPitchAmount", &I::SprintBobPitchAmount)
        .Field("SprintBobRollAmount", &I::SprintBobRollAmount)
        .Field("SprintBobYawAmount", &I::SprintBobYawAmount)
        .Field("SprintBobSpeed", &I::SprintBobSpeed)
        .Field("rollReturnSpeed", &I::rollReturnSpeed)
        .Field("rollReturnSpeedSwim", &I::rollReturnSpeedSwim)
        .Field("walkStrafeRoll", &I::walkStrafeRoll)
        .Field("sprintStrafeRoll", &I::sprintStrafeRoll)
        .Field("lookRoll", &I::lookRoll)
        .Field("btLookRoll", &I::btLookRoll)
        .Field("swimLookRoll", &I::swimLookRoll)
        .Field("idleBobAmt", &I::idleBobAmt)
        .Field("swimBobAmt", &I::swimBobAmt)
        .Field("side", &I::side)
        .Field("raise", &I::raise)
        .Field("jumpAmt", &I::jumpAmt)
        .Field("switchMove", &I::switchMove)
        .Field("climbMove", &I::climbMove)
        .Field("gun", &I::gun)
        .Field("gunObj", &I::gunObj)
        .Field("WeaponBehaviorComponent", &I::WeaponBehaviorComponent);
}

bool Ironsights::Validate(std::string& error) const {
    // Names are repeated by hand beside the values, so a renamed key has to be changed here too or
    // the message will point to a field that content doesn't have.
    const std::pair<const char*, float> fovs[] = {{"defaultFov", defaultFov}, {"sprintFov", sprintFov}};
    for (const auto& [name, value] : fovs) {
        // Both ends are excluded: 75 and 85 pass, 0 and 180 fail. Writing the test as a negated
        // range also catches NaN, since every comparison with NaN is false; `value <= 0 || value
        // >= 180` would let it through.
        if (!(value > 0.0f && value < 180.0f)) {
            error = Log::Concat("\"", name, "\" must be between 0 and 180 degrees, got ", value);
            // Leaving at once means `error` describes one field only: if both angles are bad,
            // defaultFov is reported and sprintFov shows up on the next attempt.
            return false;
        }
    }
    // Only the speeds are checked in the bob tables; the amounts, pitches, rolls and yaws pass
    // with whatever value they hold.
    const std::pair<const char*, float> speeds[] = {{"WalkBobSpeed", WalkBobSpeed},
                                                    {"CrouchBobSpeed", CrouchBobSpeed},
                                                    {"ProneBobSpeed", ProneBobSpeed},
                                                    {"ZoomBobSpeed", ZoomBobSpeed},
                                                    {"SprintBobSpeed", SprintBobSpeed}};
    for (const auto& [name, value] : speeds) {
        // Zero is accepted here, unlike for the angles, so a stance may have a bob speed of 0; -1
        // is refused, and so is NaN through the same negated form.
        if (!(value >= 0.0f)) {
            error = Log::Concat("\"", name, "\" must be 0 or more, got ", value);
            return false;
        }
    }
    // `error` is left untouched on success, so the return value, not the string, tells the
    // outcome.
    return true;
}

}  // namespace game
