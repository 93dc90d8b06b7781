// HorizontalBob: the side-to-side head bob of walking. It drives the camera's sideways offset
// (`dampOriginX`); the aiming component writes the amount and speed every frame from its per-stance
// table (the defaults are the walking row) and reads `translateChange` and `dampOrg` to sway the
// weapon with the step.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace game {

class CameraControl;
class FPSRigidBodyWalker;

class HorizontalBob : public engine::Behaviour {
    CS_TYPE(HorizontalBob)
public:
    float bobbingSpeed = 12.0f;
    float bobbingAmount = 0.05f;
    float translateChange = 0.0f;
    float waveslice = 0.0f;
    float dampOrg = 0.0f;

    float timer = 0.0f;
    float dampTo = 0.0f;
    float dampVelocity = 0.0f;
    float totalAxes = 0.0f;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    float inputSpeed = 0.0f;

    void Start() override;
    void Update() override;

    // The aiming component's stance row for this frame: bob speed and sideways amount.
    void SetStride(float speed, float amount) {
        bobbingSpeed = speed;
        bobbingAmount = amount;
    }

private:
    engine::Ref<CameraControl> camera_;
    engine::Ref<FPSRigidBodyWalker> walker_;
};

}  // namespace game
