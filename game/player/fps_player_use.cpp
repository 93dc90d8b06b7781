// FPSPlayer: the use ray. Every frame a short ray from the eye (reachDistance, plus the walker's
// height change) finds what the player could use. A tap of the use control (press and release within
// 0.4 s on the same object) over a "Usable" object sends "PickUpItem" and then "ActivateObject" up
// from the collider hit; over an ally that takes orders a press makes it follow or hold; over nothing
// in reach, a press sends the following allies to the point a long ray finds on the ground. Over a
// living NPC that has the player behind it, with a blade in hand, the ray marks a back-stab chance.
// The crosshair shows what the ray rests on: the pickup's reticle, the swap or no-pickup reticle for
// a weapon, the pickup reticle over an ally.
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/common/layers.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"

namespace game {

namespace Time = engine::Time;
using engine::Vector3;

namespace {

// A press shorter than this is a tap; and the ray stays off this long after a sprint.
constexpr float kTapSeconds = 0.4f;
constexpr float kAfterSprintSeconds = 0.4f;
// In third person the ray starts this far beyond the camera's distance from the player.
constexpr float kThirdPersonRayLead = 0.5f;
// The move order's ray, and the least time between two orders.
constexpr float kMoveOrderReach = 500.0f;
constexpr float kMoveOrderGap = 0.5f;
// Pressed again at once, the use time is pushed this far back so that no tap is seen.
constexpr float kNoPressTime = -8.0f;

}  // namespace

void FPSPlayer::UseControlStep() {
    const InputControl* input = links.InputComponent.Get();
    if (!input) return;
    if (input->useHold) {
        if (!use.useState) {
            useRay.usePressTime = Time::time();
            // A press while the game is frozen belongs to the panel on top: it takes nothing later.
            use.objToPickup = Time::timeScale() > 0.0f ? use.hit.collider : nullptr;
            use.useState = true;
        }
    } else {
        if (use.useState) {
            useRay.useReleaseTime = Time::time();
            use.useState = false;
        }
        use.pressButtonUpState = false;
    }
}

bool FPSPlayer::UseRayStart(const HeldWeapon* weapon, Vector3& from, Vector3& direction) const {
    const engine::Transform* cam = links.mainCamTransform.Get();
    if (!cam) return false;
    const CameraControl* rig = links.CameraControlComponent.Get();
    if (rig && rig->thirdPersonActive) {
        from = cam->position() +
               cam->forward() * (rig->zoomDistance + rig->currentDistance + kThirdPersonRayLead);
        direction = cam->forward();
    } else {
        from = cam->position();
        direction = weapon ? weapon->CrosshairSights().weaponLookDirection : cam->forward();
    }
    return true;
}

void FPSPlayer::UseRayStep() {
    const InputControl* input = links.InputComponent.Get();
    const FPSRigidBodyWalker* walker = links.FPSWalkerComponent.Get();
    const HeldWeapon* weapon = CurrentWeapon();
    const float now = Time::time();
    // Without physics there is nothing to hit. A frozen game (a panel up) takes the use control for the
    // panel; the hands are busy while reloading, switching, carrying or sprinting, and for a moment after a
    // sprint.
    const bool busy = !input || !engine::PhysicsModule::Current() || Time::timeScale() <= 0.0f ||
                      (links.IronsightsComponent && links.IronsightsComponent->ReloadingWeapon()) ||
                      (weapon && weapon->CrosshairSights().lastReload) ||
                      (links.PlayerWeaponsComponent && links.PlayerWeaponsComponent->Switching()) ||
                      (walker && (walker->surroundings.holdingObject ||
                                  (walker->sprint.canRun && walker->speeds.inputY != 0.0f) ||
                                  now < walker->sprint.sprintStopTime + kAfterSprintSeconds));
    Vector3 from, direction;
    const float reach = useReach.reachDistance + (walker ? walker->posture.playerHeightMod : 0.0f);
    if (busy || !UseRayStart(weapon, from, direction)) {
        aim.canBackstab = false;
        use.hit = {};
        if (view.crosshairTextureState) UpdateReticle(true);
    } else if (engine::Physics::Raycast(from, direction, use.hit, reach, useReach.rayMask)) {
        UseRayHit(use.hit, weapon);
    } else {
        use.hit = {};
        UseRayMiss(weapon);
    }
    use.pickUpBtnState = !(input && input->useHold);
}

void FPSPlayer::UseRayHit(const engine::RaycastHit& hit, const HeldWeapon* weapon) {
    engine::GameObject* go = hit.gameObject();
    if (!go) return;
    const bool useHold = links.InputComponent && links.InputComponent->useHold;
    FPSRigidBodyWalker* walker = links.FPSWalkerComponent.Get();
    const float now = Time::time();
    const InterfaceRef<NpcUnderRay> npc = go->layer() == Layers::kNpcPart ? NpcOn(go) : nullptr;
    if (npc) use.AIComponent = npc;
    aim.canBackstab =
        weapon && weapon->MeleeSwingDelay() > 0.0f && npc && npc->PlayerIsBehind() && npc->Alive();

    if (go->CompareTag("Usable")) {
        const bool tap = use.pickUpBtnState && useRay.usePressTime - useRay.useReleaseTime < kTapSeconds &&
                         now < useRay.usePressTime + kTapSeconds &&
                         use.objToPickup.Get() == hit.collider.Get();
        if (tap) {
            go->SendMessageUpwards("PickUpItem");
            go->SendMessageUpwards("ActivateObject");
            use.pickUpBtnState = false;
            if (walker) walker->sprint.cancelSprint = true;
            useRay.usePressTime = kNoPressTime;
            use.objToPickup = nullptr;
        } else if (use.pickUpBtnState) {
            view.pickupTex = ChooseReticle(*go);
        }
        UpdateReticle(false);
        return;
    }

    use.objToPickup = nullptr;
    if (!npc) {
        if (view.crosshairTextureState) UpdateReticle(true);
        return;
    }
    if (!npc->TakesOrders()) {
        UpdateReticle(true);
        return;
    }
    view.pickupTex = crosshair.pickupReticle;
    UpdateReticle(false);
    if (use.pickUpBtnState && useHold) {
        npc->CommandNPC();
        use.pickUpBtnState = false;
        if (walker) walker->sprint.cancelSprint = true;
    }
}

void FPSPlayer::UseRayMiss(const HeldWeapon* weapon) {
    aim.canBackstab = false;
    if (view.crosshairTextureState) UpdateReticle(true);
    const float now = Time::time();
    // The long ray matters only to a fresh press, so it is cast only then.
    const bool pressed = use.pickUpBtnState && links.InputComponent && links.InputComponent->useHold;
    const engine::Transform* cam = links.mainCamTransform.Get();
    if (!pressed || !cam || !(use.moveCommandedTime + kMoveOrderGap < now)) return;
    const bool thirdPerson = links.CameraControlComponent && links.CameraControlComponent->thirdPersonActive;
    const Vector3 direction =
        thirdPerson || !weapon ? cam->forward() : weapon->CrosshairSights().weaponLookDirection;
    if (!engine::Physics::Raycast(cam->position(), direction, use.hit2, kMoveOrderReach, useReach.rayMask))
        return;
    const int layer = use.hit2.gameObject() ? use.hit2.gameObject()->layer() : -1;
    if (layer != Layers::kGround && layer != Layers::kWorld) return;
    // The registry may come into the scene after the player: looked up on the first order.
    if (!links.NPCMgrObj) links.NPCMgrObj = engine::GameObject::Find("NPC Manager");
    if (!use.NPCRegistryComponent && links.NPCMgrObj)
        use.NPCRegistryComponent = FindInterfaceRef<FollowerOrders>(links.NPCMgrObj.Get());
    if (FollowerOrders* registry = use.NPCRegistryComponent.Get()) registry->MoveFolowingNpcs(use.hit2.point);
    use.moveCommandedTime = now;
    use.pickUpBtnState = false;
}

engine::AssetPath FPSPlayer::ChooseReticle(engine::GameObject& usable) {
    PickupReticleSource* source = nullptr;
    for (engine::Transform* t = usable.transform(); t && !source; t = t->parent())
        source = FindInterface<PickupReticleSource>(t->gameObject());
    if (!source) return crosshair.pickupReticle;
    const engine::AssetPath own =
        source->OwnReticle().empty() ? crosshair.pickupReticle : source->OwnReticle();
    switch (source->PickupReticle()) {
        case PickupReticleSource::Reticle::NoPickup:
            return crosshair.noPickupReticle;
        case PickupReticleSource::Reticle::Swap:
            return crosshair.useSwapReticle ? crosshair.swapReticle : own;
        case PickupReticleSource::Reticle::Own:
            break;
    }
    return own;
}

}  // namespace game
