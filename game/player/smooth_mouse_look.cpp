// SmoothMouseLook: the look of the first-person view (see smooth_mouse_look.h).
#include "game/player/smooth_mouse_look.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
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

float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
    return engine::Math::Clamp(std::fmod(angle, 360.0f), min, max);
}

void SmoothMouseLook::Awake() {
    myTransform = transform();
    // The player is found through the camera below the rig.
    if (auto* camera = GetComponentInChildren<CameraControl>(true)) playerObj = camera->playerObj;
    if (playerObj) InputComponent = playerObj->GetComponent<InputControl>();
    sensitivityAmt = sensitivity;
    // The look owns the rig's rotation; physics must not spin it.
    if (auto* body = GetComponent<engine::Rigidbody>())
        body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    // Pitch and yaw of the rig's parent as placed (the rig itself when it has none), without roll.
    const engine::Transform* reference = transform()->parent() ? transform()->parent() : transform();
    const engine::Vector3 e = reference->eulerAngles();
    originalRotation = engine::Math::Euler(e.x, e.y, 0.0f);
}

void SmoothMouseLook::Update() {
    const float timeScale = engine::Time::timeScale();
    // Paused: the view holds still, whatever the touchpad reports.
    if (timeScale <= 0.0f || engine::Time::deltaTime() <= 0.0f) return;
    const InputControl* input = InputComponent.Get();
    const float lookX = input ? input->lookX : 0.0f;
    const float lookY = input ? input->lookY : 0.0f;
    const float stepX = lookX * sensitivityAmt * timeScale;
    const float stepY = lookY * sensitivityAmt * timeScale;

    const float oldRotationX = rotationX;
    if (!dzAiming) {
        rotationX += stepX;
        rotationY += invertVerticalLook ? -stepY : stepY;
    }
    // A climb that would leave no room below the limit is made permanent, so the pitch stays reachable.
    if (maximumY - stepY < recoilY) {
        rotationY += recoilY;
        recoilY = 0.0f;
    }
    if (maximumX - stepX < recoilX) {
        rotationX += recoilX;
        recoilX = 0.0f;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    // The limits hold for the seen pitch, climb included.
    rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);
    inputY = rotationY + recoilY;

    const engine::Vector3 up(0.0f, 1.0f, 0.0f);
    const engine::Vector3 left(-1.0f, 0.0f, 0.0f);
    xQuaternion = engine::Math::AngleAxis(rotationX + recoilX, up);
    yQuaternion = engine::Math::AngleAxis(rotationY + recoilY, left);
    horizontalDelta = engine::Math::DeltaAngle(oldRotationX, rotationX);

    if (thirdPerson) return;
    engine::Transform* rig = myTransform.Get();
    if (!rig) return;
    const engine::Vector3 e = engine::Math::ToEuler(originalRotation * xQuaternion * yQuaternion);
    rig->SetRotation(engine::Math::Euler(e.x, e.y, 0.0f));
}

}  // namespace game
