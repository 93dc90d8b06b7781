// CameraControl: the main camera's placement and rotational feel in the first-person view. Every
// frame it carries the camera rig and the camera to the player's head (smoothed, leaned and bobbed),
// eases the camera's own rotation back upright and adds the bob angles, the camera clips' motion and
// the roll of leaning, strafing and turning; at the end of the frame it runs the weapon's landing dip.
// The third-person orbit fields are kept for content, but the view stays first-person: nothing in
// this game sets the camera-toggle inputs.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "game/common/interface_ref.h"
#include "game/common/player_view.h"

namespace engine {
class Animation;
}

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class SmoothMouseLook;

class CameraControl : public engine::Behaviour {
    CS_TYPE(CameraControl)
public:
    // The weapon in hand and its behaviour, pointed at by the inventory on every change.
    engine::Ref<engine::GameObject> gun;
    InterfaceRef<HeldWeapon> CurrentWeaponBehaviorComponent;
    void SetWeaponInHand(engine::GameObject* weaponObject, InterfaceRef<HeldWeapon> behaviour) {
        gun = weaponObject;
        CurrentWeaponBehaviorComponent = behaviour;
    }
    // The player object and the weapon root under the camera (designer).
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::GameObject> weaponObj;
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
    InterfaceRef<AimFeel> IronsightsComponent;
    engine::Ref<SmoothMouseLook> MouseLookComponent;
    engine::Ref<FPSPlayer> FPSPlayerComponent;
    engine::Ref<InputControl> InputComponent;
    engine::Ref<engine::Animation> AnimationComponent;

    // Driven by the camera's clips; 0 while none plays.
    float CameraYawAmt = 0.0f;
    float CameraPitchAmt = 0.0f;
    float CameraRollAmt = 0.0f;
    // Head-bob angles (pitch, yaw, roll), written by the vertical bob.
    engine::Vector3 bobAngles{0.0f};
    engine::Vector3 tempCamAngles{0.0f};
    float returnSpeedAmt = 4.0f;

    // The weapon's dip on landing.
    bool landState = false;
    float landStartTime = 0.0f;
    float landElapsedTime = 0.0f;
    float landTime = 0.35f;
    float landAmt = 20.0f;
    float landValue = 0.0f;
    float gunDown = 0.0f;

    // Sideways and vertical head offsets, written by the bobs.
    float dampOriginX = 0.0f;
    float dampOriginY = 0.0f;
    bool allowThirdPerson = true;
    engine::Vector3 dampVel{0.0f};
    float camSmoothSpeed = 0.075f;
    float lerpSpeedAmt = 0.0f;
    engine::Ref<engine::Transform> playerObjTransform;
    engine::Ref<engine::Transform> mainCameraTransform;
    // Position smoothing is suspended for 0.75 s after this time (a teleport, a respawn).
    float movingTime = 0.0f;
    engine::Vector3 targetPos{1.0f, 1.0f, 1.0f};
    engine::Vector3 targetPos2{0.0f};
    engine::Vector3 camPos{0.0f};
    engine::Vector3 tempLerpPos{1.0f, 1.0f, 1.0f};
    float rollAmt = 0.0f;
    float lookRollAmt = 0.0f;

    // Third-person orbit (unused in this game).
    float horizontalRotateSpeed = 5.0f;
    float verticalRotateSpeed = 5.0f;
    engine::Vector3 offset{0.0f};
    float offsetAmt = 0.0f;
    float minZoom = 1.45f;
    float maxZoom = 10.0f;
    float vertical = 0.0f;
    float horizontal = 0.0f;
    float verticalMin = -25.0f;
    float verticalMax = 85.0f;
    bool angleState = false;
    bool tpState = false;
    // The third-person view is on; nothing in this game turns it on.
    bool thirdPersonActive = false;
    float tpPressTime = 0.0f;
    bool tpPressState = true;
    bool rotating = false;
    bool idleRotating = false;
    bool rotated = false;
    // Third-person camera distances; 0 in first person.
    float zoomDistance = 0.0f;
    float sphereSizeTpCol = 0.3f;
    float rayTestPadding = -0.5f;
    float smoothedDistance = 0.0f;
    float targetDistance = 0.0f;
    float currentDistance = 0.0f;
    bool hit = false;
    engine::Vector3 direction{0.0f};
    engine::Quaternion camRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool tpSwitching = false;
    float fpZoomHeadHeight = 1.27f;
    float tpModeSwitchZoomDist = 0.65f;
    float distanceVelocity = 0.0f;

    // Set by water zones while the camera is under water.
    bool viewUnderwater = false;
    // A water zone says when the camera goes under and comes up.
    void SetViewUnderwater(bool under) { viewUnderwater = under; }

    int clipMask = -1;

    void Start() override;
    void OnDestroy() override;
    void Update() override;

    // The camera control beside `from`, else the main camera's; null when there is none. The view
    // feel behaviours find the camera and, through its `playerObj`, the player with it.
    static CameraControl* Find(const engine::Component& from);

private:
    void PlaceCamera();
    void LandingDip();
    // Game time when the camera's scene started: the view rights itself fast during the first second.
    float sceneStartTime_ = 0.0f;
};

}  // namespace game
