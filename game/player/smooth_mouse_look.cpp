// SmoothMouseLook: the look of the first-person view (see smooth_mouse_look.h).
#include "game/player/smooth_mouse_look.h"

#include "engine/core/game_object.h"
#include "game/player/camera_control.h"
#include "game/player/input_control.h"

namespace game {

CS_DEFINE_TYPE(SmoothMouseLook, engine::Behaviour)
void SmoothMouseLook::Reflect(engine::TypeBuilder<SmoothMouseLook>& t) {
    t.Field("sensitivity", &SmoothMouseLook::sensitivity)
        .Field("sensitivityAmt", &SmoothMouseLook::sensitivityAmt)
        .Field("minimumY", &SmoothMouseLook::minimumY)
        .Field("maximumY", &SmoothMouseLook::maximumY)
        .Field("rotationX", &SmoothMouseLook::rotationX)
        .Field("rotationY", &SmoothMouseLook::rotationY)
        .Field("inputY", &SmoothMouseLook::inputY)
        .Field("horizontalDelta", &SmoothMouseLook::horizontalDelta)
        .Field("smoothSpeed", &SmoothMouseLook::smoothSpeed)
        .Field("playerMovedTime", &SmoothMouseLook::playerMovedTime)
        .Field("recoilX", &SmoothMouseLook::recoilX)
        .Field("recoilY", &SmoothMouseLook::recoilY)
        .Field("dzAiming", &SmoothMouseLook::dzAiming)
        .Field("invertVerticalLook", &SmoothMouseLook::invertVerticalLook)
        .Field("thirdPerson", &SmoothMouseLook::thirdPerson)
        .Field("tpIdleCamRotate", &SmoothMouseLook::tpIdleCamRotate);
}

void SmoothMouseLook::Awake() {
    myTransform = transform();
    // The player is found through the camera below the rig.
    if (auto* camera = GetComponentInChildren<CameraControl>(true)) playerObj = camera->playerObj;
    if (playerObj) InputComponent = playerObj->GetComponent<InputControl>();
    sensitivityAmt = sensitivity;
    // Pitch and yaw of the rig as placed, without roll.
    const engine::Vector3 e = transform()->eulerAngles();
    originalRotation = engine::Math::Euler(e.x, e.y, 0.0f);
}

}  // namespace game
