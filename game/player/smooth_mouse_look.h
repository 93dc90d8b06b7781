// SmoothMouseLook: the look of the first-person view, on the camera rig (the main camera's parent).
// Every frame it turns the input mapping's look axes into the rig's yaw and pitch, folds in the view
// climb the weapons add (`recoilX`, `recoilY`) and keeps the seen pitch within the limits. Locomotion
// follows the rig's yaw with the body and reads the seen pitch (`inputY`).
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace game {

class InputControl;

class SmoothMouseLook : public engine::Behaviour {
    CS_TYPE(SmoothMouseLook)
private:
    engine::Ref<InputControl> InputComponent;
    engine::Ref<engine::GameObject> playerObj;

public:
    // Degrees per unit of look input per frame, and its working value (scaled while aiming).
    float sensitivity = 4.0f;
    float sensitivityAmt = 4.0f;

private:
    float minimumX = -360.0f;
    float maximumX = 360.0f;

public:
    float minimumY = -85.0f;
    float maximumY = 85.0f;
    // Accumulated yaw and pitch (positive looks up).
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    engine::Quaternion xQuaternion{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Quaternion yQuaternion{1.0f, 0.0f, 0.0f, 0.0f};
    // The seen pitch, recoil included; read by locomotion.
    float inputY = 0.0f;
    float horizontalDelta = 0.0f;
    float smoothSpeed = 0.35f;
    float playerMovedTime = 0.0f;
    engine::Quaternion originalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Ref<engine::Transform> myTransform;
    // View climb offsets added by the weapons.
    float recoilX = 0.0f;
    float recoilY = 0.0f;
    bool dzAiming = false;
    bool invertVerticalLook = false;
    bool thirdPerson = false;
    bool tpIdleCamRotate = false;

    void Awake() override;
    void Update() override;

    // The working sensitivity: the designer's times `factor` (a weapon's aimed sensitivity, or 1 at
    // the hip).
    void ScaleSensitivity(float factor) { sensitivityAmt = sensitivity * factor; }
    // A shot climbs the view by degrees of yaw or pitch, on top of the player's look.
    void AddRecoilYaw(float degrees) { recoilX += degrees; }
    void AddRecoilPitch(float degrees) { recoilY += degrees; }

    // The angle's remainder after division by 360 (sign kept), clamped to [min, max].
    static float ClampAngle(float angle, float min, float max);
};

}  // namespace game
