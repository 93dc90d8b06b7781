// GunSway: the weapon's lag behind the view (see gun_sway.h).
#include "game/weapons/gun_sway.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/player/camera_control.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/horizontal_bob.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"
#include "game/weapons/ironsights.h"
#include "game/weapons/weapon_behavior.h"

namespace game {

namespace Log = engine::Log;
namespace Time = engine::Time;
using engine::Math::Clamp;
using engine::Math::DeltaAngle;
using engine::Math::MoveTowards;

namespace {
// The step's yaw and roll follow their target this fast, degrees per second.
constexpr float kBobAngleRate = 60.0f;
// Smooth time of the shot's roll kick.
constexpr float kRollKickSmooth = 0.075f;
// Free aiming moves the weapon by the look input itself, not by the view's turning.
constexpr float kFreeAimSwing = -0.002f;
}  // namespace

CS_DEFINE_TYPE(GunSway, engine::Behaviour)
void GunSway::Reflect(engine::TypeBuilder<GunSway>& t) {
    t.Field("swayAmount", &GunSway::swayAmount)
        .Field("rollSwayAmount", &GunSway::rollSwayAmount)
        .Field("dampSpeed", &GunSway::dampSpeed);
}

// The tests are written as negated comparisons so that NaN fails too: a comparison with NaN is
// false. `dampSpeed` has to be above 0 because it serves as a smooth time.
bool GunSway::Validate(std::string& error) const {
    if (!(swayAmount >= 0.0f)) {
        error = Log::Concat("\"swayAmount\" must be 0 or more, got ", swayAmount);
        return false;
    }
    if (!(dampSpeed > 0.0f)) {
        error = Log::Concat("\"dampSpeed\" must be above 0, got ", dampSpeed);
        return false;
    }
    return true;
}

// Everything is reached from the main camera: it names the player, whose components supply the
// rest. Camera, aiming and locomotion are required, and Update returns without them; input, look,
// bob and player vitals are optional.
void GunSway::Start() {
    CameraControl* cam = CameraControl::Find(*this);
    if (cam) camera_ = cam->transform();
    if (engine::GameObject* player = cam ? cam->playerObj.Get() : nullptr) {
        aim_ = player->GetComponent<Ironsights>();
        walker_ = player->GetComponent<FPSRigidBodyWalker>();
        player_ = player->GetComponent<FPSPlayer>();
        input_ = player->GetComponent<InputControl>();
    }
    if (cam) bob_ = cam->GetComponent<HorizontalBob>();
    if (FPSPlayer* vitals = player_.Get()) look_ = vitals->MouseLook();
    if (!camera_ || !aim_ || !walker_)
        Log::Warning("GunSway on \"", gameObject()->Path(),
                     "\" found no main camera with an aiming player; the weapon does not sway");
}

// Writes its lag into the aiming component's `raise` and `side`, which Ironsights adds to the
// weapon's target position. The turning itself is set directly on this transform.
void GunSway::Update() {
    const float dt = Time::deltaTime();
    // The lag divides by `dt`, so a paused or zero-length frame must stop here.
    if (Time::timeScale() <= 0.0f || dt <= 0.0f) return;
    engine::Transform* cam = camera_.Get();
    Ironsights* aim = aim_.Get();
    const FPSRigidBodyWalker* walker = walker_.Get();
    if (!cam || !aim || !walker) return;
    const WeaponBehavior* w = aim->WeaponBehaviorComponent.Get();
    const bool zoomed = player_ && player_->Zoomed();
    // Without a weapon in hand both factors are 1, which leaves the sway at its own strength.
    const float unzoomed = w ? w->FeelFields().swayAmountUnzoomed : 1.0f;
    const float zoomedAmt = w ? w->FeelFields().swayAmountZoomed : 1.0f;

    // 1. Strength by state.
    swayVal = zoomed ? swayAmount * 0.5f : swayAmount;
    const float angleStep = kBobAngleRate * dt;
    // Running and walking turn the weapon to opposite sides. With both amounts at 1 the yaw goes
    // from -16 to 12, and at 60 degrees per second that takes about 0.47 seconds.
    if (walker->sprint.canRun) {
        swingLimit = 0.02f * swayVal * unzoomed;
        swingSpeed = 0.000025f * swayVal * unzoomed;
        rollSpeed = 0.0f;
        bobYaw = MoveTowards(bobYaw, 12.0f * aim->SprintBobYawAmount, angleStep);
        bobRoll = MoveTowards(bobRoll, 15.0f * aim->SprintBobRollAmount, angleStep);
    } else {
        bobYaw = MoveTowards(bobYaw, -16.0f * aim->WalkBobYawAmount, angleStep);
        bobRoll = MoveTowards(bobRoll, 15.0f * aim->WalkBobRollAmount, angleStep);
        // Reloading and melee weapons keep the wide unzoomed window even while zoomed. With
        // `swayAmount` and the weapon's factors at 1 the limit is 0.035 unzoomed, but 0.025 * 0.5
        // = 0.0125 zoomed.
        if (!zoomed || aim->reloading || (w && w->IsMelee())) {
            swingLimit = 0.035f * swayVal * unzoomed;
            swingSpeed = 0.00015f * swayVal * unzoomed;
            rollSpeed = rollSwayAmount * 0.025f * unzoomed;
        } else {
            swingLimit = 0.025f * swayVal * zoomedAmt;
            swingSpeed = 0.0001f * swayVal * zoomedAmt;
            rollSpeed = rollSwayAmount * 0.075f * zoomedAmt;
        }
    }

    // 2. The lag: how far the view turned away from its lagging copy since the last frame.
    const engine::Vector3 view = cam->eulerAngles();
    // The copy starts at the current view; starting from 0 would read as one huge turn on the
    // first frame.
    if (!lagStarted_) {
        lagPitch_ = view.x;
        lagYaw_ = view.y;
        lagStarted_ = true;
    }
    // Measured before the copy catches up below, or the turn would be mostly gone. Dividing by
    // `dt` gives a turning speed: 2 degrees in 0.02 seconds is 100 per second, and times 0.00015
    // that gives 0.015. DeltaAngle takes the short way round, so 350 to 10 counts as 20.
    float raise = DeltaAngle(lagPitch_, view.x) * swingSpeed / dt;
    float side = -DeltaAngle(lagYaw_, view.y) * swingSpeed / dt;
    lagPitch_ = engine::Math::SmoothDampAngle(lagPitch_, view.x, lagPitchVel_, dampSpeed, dt);
    lagYaw_ = engine::Math::SmoothDampAngle(lagYaw_, view.y, lagYawVel_, dampSpeed, dt);
    // Replaces the lag after the copy has been updated, so the copy stays current and leaving free
    // aim causes no jump.
    if (aim->dzAiming) {
        const InputControl* input = input_.Get();
        raise = input ? input->lookY * kFreeAimSwing : 0.0f;
        side = input ? input->lookX * kFreeAimSwing : 0.0f;
    }
    // Just placed somewhere: the jump of the view is not a turn.
    const SmoothMouseLook* look = look_.Get();
    // Keeps the last frame's sway for this short time. The window shrinks with the time scale: at
    // 0.5 it lasts 0.1 of game time.
    if (look && Time::time() - look->playerMovedTime < 0.2f * Time::timeScale()) {
        raise = aim->raise;
        side = aim->side;
    }
    // The limit depends on this frame's state, so values kept from the last frame are cut to the
    // new window as well.
    aim->raise = Clamp(raise, -swingLimit, swingLimit);
    aim->side = Clamp(side, -swingLimit, swingLimit);

    // 3. A shot's roll kick.
    rollKick = engine::Math::SmoothDamp(rollKick,
                                        w && w->CadenceFields().shooting ? w->RecoilFields().randZkick : 0.0f,
                                        rollKickVel_, kRollKickSmooth, dt);

    // 4. The step's yaw and roll, the kick and the lean, relative to the camera.
    const float dampOrg = bob_ ? bob_->dampOrg : 0.0f;
    // Without a head bob `dampOrg` is 0, which leaves just the kick and the lean. A `leanPos` of 1
    // rolls the weapon by -10 degrees.
    transform()->SetLocalEulerAngles(
        engine::Vector3(0.0f, dampOrg * bobYaw, rollKick - dampOrg * bobRoll - 10.0f * walker->lean.leanPos));
}

}  // namespace game
