// CameraControl: the first-person camera placement and feel (see camera_control.h).
#include "game/player/camera_control.h"

#include "engine/anim/anim.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/common/events.h"
#include "game/common/interface_ref.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/input_control.h"
#include "game/player/smooth_mouse_look.h"

namespace game {

namespace {
// How long position smoothing stays off after `movingTime`.
constexpr float kMovedPause = 0.75f;
// Smoothing time while the player rides a moving parent: almost none, or the view lags the ride.
constexpr float kRidingSmoothTime = 0.01f;
// The camera rights itself this fast during the first second of a scene.
constexpr float kSettleReturnSpeed = 32.0f;
// Falls shorter than this do not dip the weapon.
constexpr float kDipFallDistance = 1.25f;
// The clips' angle amounts are per frame at 75 frames per second.
constexpr float kClipAngleRate = 75.0f;
}  // namespace

// Each Update first places the camera rig and camera at a smoothed head position, then turns the
// camera, then works out the landing dip. Start collects the links from the camera's parent and
// from `playerObj`; PlaceCamera and LandingDip return early when a link they depend on is null.
// The dip does not move the camera: it goes to the weapon through AimFeel. `movingTime` gates both
// halves, since it suspends the position smoothing and also mutes the dip.
CS_DEFINE_TYPE(CameraControl, engine::Behaviour)
void CameraControl::Reflect(engine::TypeBuilder<CameraControl>& t) {
    using C = CameraControl;
    t.Field("gun", &C::gun)
        .Field("playerObj", &C::playerObj)
        .Field("weaponObj", &C::weaponObj)
        .Field("CameraYawAmt", &C::CameraYawAmt)
        .Field("CameraPitchAmt", &C::CameraPitchAmt)
        .Field("CameraRollAmt", &C::CameraRollAmt)
        .Field("bobAngles", &C::bobAngles)
        .Field("returnSpeedAmt", &C::returnSpeedAmt)
        .Field("landTime", &C::landTime)
        .Field("landAmt", &C::landAmt)
        .Field("dampOriginX", &C::dampOriginX)
        .Field("dampOriginY", &C::dampOriginY)
        .Field("allowThirdPerson", &C::allowThirdPerson)
        .Field("camSmoothSpeed", &C::camSmoothSpeed)
        .Field("movingTime", &C::movingTime)
        .Field("horizontalRotateSpeed", &C::horizontalRotateSpeed)
        .Field("verticalRotateSpeed", &C::verticalRotateSpeed)
        .Field("minZoom", &C::minZoom)
        .Field("maxZoom", &C::maxZoom)
        .Field("verticalMin", &C::verticalMin)
        .Field("verticalMax", &C::verticalMax)
        .Field("thirdPersonActive", &C::thirdPersonActive)
        .Field("zoomDistance", &C::zoomDistance)
        .Field("sphereSizeTpCol", &C::sphereSizeTpCol)
        .Field("rayTestPadding", &C::rayTestPadding)
        .Field("currentDistance", &C::currentDistance)
        .Field("fpZoomHeadHeight", &C::fpZoomHeadHeight)
        .Field("tpModeSwitchZoomDist", &C::tpModeSwitchZoomDist)
        .Field("viewUnderwater", &C::viewUnderwater)
        .Field("clipMask", &C::clipMask);
}

CameraControl* CameraControl::Find(const engine::Component& from) {
    if (auto* own = from.GetComponent<CameraControl>()) return own;
    engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera");
    return camera ? camera->GetComponent<CameraControl>() : nullptr;
}

void CameraControl::OnDestroy() {
    // The handler subscribed in Start writes into this object, so the subscription must not
    // outlive it.
    Events().originShifted.Unsubscribe(this);
}

void CameraControl::Start() {
    // The smoothed camera place moves with the world, or the view would swoop across the shift.
    Events().originShifted.Subscribe(this, [](CameraControl& self, const OriginShifted& e) {
        // dampVel is left out on purpose of the shift: it is a velocity, and moving the origin
        // does not change it.
        self.targetPos += e.shift;
        self.targetPos2 += e.shift;
        self.camPos += e.shift;
        self.tempLerpPos += e.shift;
    });
    myTransform = transform();
    mainCameraTransform = transform();
    AnimationComponent = GetComponent<engine::Animation>();
    // The mouse look is read from the camera's parent, so the link stays null for a camera without
    // one.
    if (engine::Transform* rig = transform()->parent())
        MouseLookComponent = rig->gameObject()->GetComponent<SmoothMouseLook>();
    if (engine::GameObject* player = playerObj.Get()) {
        playerObjTransform = player->transform();
        FPSWalkerComponent = player->GetComponent<FPSRigidBodyWalker>();
        IronsightsComponent = FindInterfaceRef<AimFeel>(player);
        FPSPlayerComponent = player->GetComponent<FPSPlayer>();
        InputComponent = player->GetComponent<InputControl>();
    }
    if (!playerObjTransform || !FPSWalkerComponent)
        engine::Log::Warning("CameraControl on \"", gameObject()->Path(),
                             "\" has no player with FPSRigidBodyWalker; the camera stays where it is");
    sceneStartTime_ = engine::Time::time();
}

void CameraControl::Update() {
    const float dt = engine::Time::deltaTime();
    // Paused or not started: the view holds, but the dip's clock still follows landings.
    if (engine::Time::timeScale() > 0.0f && dt > 0.0f && engine::Time::time() > 0.0f) PlaceCamera();
    LandingDip();
}

void CameraControl::PlaceCamera() {
    FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    engine::Transform* player = playerObjTransform.Get();
    engine::Transform* camera = mainCameraTransform.Get();
    if (!walker || !player || !camera) return;
    const AimFeel* aim = IronsightsComponent.Get();
    const AimFeel::Roll roll = aim ? aim->ViewRoll() : AimFeel::Roll{};
    const FPSPlayer* fpsPlayer = FPSPlayerComponent.Get();
    const float now = engine::Time::time();
    const float dt = engine::Time::deltaTime();
    const float timeScale = engine::Time::timeScale();

    // The camera-toggle inputs would switch to the orbit view; the input mapping never sets them.

    if (const engine::Animation* clips = AnimationComponent.Get(); !clips || !clips->isPlaying()) {
        // The amounts are added to the angles on every frame, so a value left over from a finished
        // clip would keep turning the camera.
        CameraYawAmt = 0.0f;
        CameraPitchAmt = 0.0f;
        CameraRollAmt = 0.0f;
    }

    const engine::Vector3 right = player->right();
    // The lean goes in before the smoothing, so leaning sideways is softened together with
    // walking.
    targetPos = player->position() + right * walker->lean.leanPos;

    if (now - movingTime < kMovedPause) {
        // lerpSpeedAmt is a smoothing time in seconds, not a speed: 0 asks for no lag. It also
        // restarts the ramp below from 0 once the pause is over.
        lerpSpeedAmt = 0.0f;
    } else {
        const engine::Transform* parent = player->parent();
        // What counts as standing free depends on the hierarchy. With the template root removed
        // the player has no parent; otherwise its parent is the walker's mainObj. Under another
        // parent the player is taken to be riding.
        const bool removedRoot = fpsPlayer ? fpsPlayer->readouts.removeTemplateRoot : true;
        const engine::GameObject* mainObj = walker->mainObj.Get();
        const bool standsFree =
            removedRoot ? parent == nullptr : (parent && mainObj && parent->gameObject() == mainObj);
        // The smoothing time itself changes by at most dt a frame, so the lag fades in. From 0 to
        // the default 0.075 takes 0.075 s, about five frames at 60 frames per second.
        lerpSpeedAmt =
            engine::Math::MoveTowards(lerpSpeedAmt, standsFree ? camSmoothSpeed : kRidingSmoothTime, dt);
    }
    // tempLerpPos and dampVel carry the smoothing from frame to frame, so nothing but the smoothed
    // head position may be stored in them.
    tempLerpPos = engine::Math::SmoothDamp(tempLerpPos, targetPos, dampVel, lerpSpeedAmt, dt);

    // The bob offsets are added after the smoothing and kept out of tempLerpPos; otherwise they
    // would be damped and fed back into the next frame.
    camPos = tempLerpPos + right * dampOriginX + engine::Vector3(0.0f, dampOriginY, 0.0f);
    if (engine::Transform* rig = camera->parent()) rig->SetPosition(camPos);
    // Moving the rig carries the camera along, so the camera is set after it and ends exactly at
    // camPos, whatever its local offset was.
    camera->SetPosition(camPos);
    if (SmoothMouseLook* look = MouseLookComponent.Get()) look->thirdPerson = false;

    if (now - sceneStartTime_ < 1.0f)
        returnSpeedAmt = kSettleReturnSpeed;
    else if (aim)
        returnSpeedAmt = viewUnderwater ? roll.returnSpeedSwim : roll.returnSpeed;

    const float btLookRoll = roll.btLook;
    if (walker->sprint.sprintActive) {
        rollAmt = roll.sprintStrafe;
        // At normal speed this is 0, so turning adds no roll during a sprint. At a time scale of
        // 0.4 it is 0.6 * -1000 = -600 times btLook, twice the walking amount.
        lookRollAmt = (1.0f - timeScale) * -1000.0f * btLookRoll;
    } else {
        // Out of a sprint, being under water comes before slow motion, and slow motion before the
        // ordinary look roll.
        rollAmt = roll.walkStrafe;
        if (viewUnderwater)
            lookRollAmt = roll.swimLook * -100.0f;
        else if (timeScale < 1.0f)
            lookRollAmt = (1.0f - timeScale) * -500.0f * btLookRoll;
        else
            lookRollAmt = roll.look * -100.0f;
    }

    // Eases toward no rotation by a share of what is left. With the settling speed of 32 at 60
    // frames per second that is 32 / 60, about 0.53 of the remaining angle each frame.
    camera->SetLocalRotation(engine::Math::Slerp(
        camera->localRotation(), engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), dt * returnSpeedAmt));
    // Read after the easing, so this frame's additions go on top of what it left.
    const engine::Vector3 e = camera->localEulerAngles();
    const float side = aim ? aim->Side() : 0.0f;
    // The roll terms use the same factor as the easing, so the two balance at an angle that does
    // not depend on the return speed: leaning alone settles near -3 * leanAmt.
    const float rollStep = dt * returnSpeedAmt;
    // The bob angles are added in full on each frame, while the clip amounts are scaled by time: a
    // factor of 1 at 75 frames per second, 1.25 at 60.
    tempCamAngles = engine::Vector3(
        e.x - bobAngles.x + CameraPitchAmt * dt * kClipAngleRate,
        e.y + bobAngles.y + CameraYawAmt * dt * kClipAngleRate,
        e.z - bobAngles.z + CameraRollAmt * dt * kClipAngleRate - 3.0f * walker->lean.leanAmt * rollStep -
            walker->speeds.inputX * rollAmt * rollStep - side * lookRollAmt * rollStep);
    camera->SetLocalRotation(engine::Math::Euler(tempCamAngles));
}

void CameraControl::LandingDip() {
    const FPSRigidBodyWalker* walker = FPSWalkerComponent.Get();
    if (!walker) return;
    const float now = engine::Time::time();
    const float dt = engine::Time::deltaTime();

    // Taken before landStartTime may be reset below, so on the landing frame it still measures
    // from the previous landing and the new dip begins a frame later.
    landElapsedTime = now - landStartTime;
    if (walker->airborne.fallingDistance >= kDipFallDistance || walker->airborne.jumping) {
        // A long fall or a jump arms the next dip, but not until the current one has had its full
        // landTime.
        if (landElapsedTime >= landTime) landState = false;
    } else if (!landState) {
        // landState stays set while the player is on the ground, so one landing gives one dip.
        landStartTime = now;
        landState = true;
    }
    // Down during the first half, back up during the second.
    if (landElapsedTime < landTime)
        landValue += (landElapsedTime < landTime * 0.5f ? -landAmt : landAmt) * dt;
    else
        landValue = 0.0f;

    const bool zoomed = FPSPlayerComponent && FPSPlayerComponent->Zoomed();
    // With the defaults landValue falls to about -20 * 0.175 = -3.5 halfway through, which gives
    // -0.036 here, or half of that when zoomed.
    gunDown = landValue / (zoomed ? 192.0f : 96.0f);
    // The dip keeps running after a teleport or respawn, but the weapon is sent 0 until the pause
    // is over.
    if (AimFeel* aim = IronsightsComponent.Get())
        aim->SetJumpAmount(now - movingTime < kMovedPause ? 0.0f : gunDown);
}

}  // namespace game
