// Ironsights: aiming and the weapon's motion in front of the camera, on the player object. The
// player's aim logic reads its aim control style and whether the weapon in hand is reloading; the
// camera and the head bob read its roll and idle-bob amounts and write its landing dip. The field of
// view, weapon placement and per-stance bob amounts join it with the weapons work.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace game {

class WeaponBehavior;

// How the aim control works: held, toggled by each press, or a short tap toggles and a long hold
// ends on release.
enum class zoomType { hold, toggle, both };

class Ironsights : public engine::Behaviour {
    CS_TYPE(Ironsights)
public:
    // Field of view when not aiming.
    float defaultFov = 75.0f;
    zoomType zoomMode = zoomType::both;
    // The weapon in hand is reloading (owned by the reload work).
    bool reloading = false;
    // Free aiming is on (set by the weapon pivot).
    bool dzAiming = false;

    // View roll of the camera: how fast it returns upright (in and out of water), how far strafing
    // walking or sprinting rolls it, and how far turning rolls it (normally, in bullet time, swimming).
    float rollReturnSpeed = 4.0f;
    float rollReturnSpeedSwim = 2.0f;
    float walkStrafeRoll = 1.0f;
    float sprintStrafeRoll = 2.0f;
    float lookRoll = 1.0f;
    float btLookRoll = 1.0f;
    float swimLookRoll = 1.0f;
    // Strength of the idle breathing bob, on land and swimming.
    float idleBobAmt = 1.0f;
    float swimBobAmt = 1.0f;
    // Weapon offsets: `side` (written by the gun sway) also rolls the view; `jumpAmt` is the landing
    // dip the camera writes.
    float side = 0.0f;
    float jumpAmt = 0.0f;
    // Vertical offsets of the weapon model while switching (written by the inventory) and climbing.
    float switchMove = 0.0f;
    float climbMove = 0.0f;
    // The weapon in hand, pointed at by the inventory on every change.
    engine::Ref<engine::Transform> gun;
    engine::Ref<engine::GameObject> gunObj;
    engine::Ref<WeaponBehavior> WeaponBehaviorComponent;
};

}  // namespace game

template <>
struct engine::EnumNames<game::zoomType> {
    static constexpr const char* names[] = {"hold", "toggle", "both"};
};
