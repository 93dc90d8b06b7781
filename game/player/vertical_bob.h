// VerticalBob: the up-and-down head bob of walking, its pitch, yaw and roll sway, and the idle
// breathing while standing or swimming. It drives the camera's vertical offset (`dampOriginY`) and
// bob angles, and marks every full bob cycle with a footstep and a step of the weapon pivot. The
// aiming component writes the amounts and speed every frame from its per-stance table; the defaults
// are that table's walking row.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/math/math.h"
#include "game/common/interface_ref.h"
#include "game/common/player_view.h"

namespace game {

class CameraControl;
class Footsteps;
class FPSPlayer;
class FPSRigidBodyWalker;

class VerticalBob : public engine::Behaviour {
    CS_TYPE(VerticalBob)
public:
    float bobbingSpeed = 12.0f;
    float bobbingAmount = 0.11f;
    float rollingAmount = 0.01f;
    float yawingAmount = 0.01f;
    float pitchingAmount = 0.0175f;

    float timer = 0.0f;
    float timerRoll = 0.0f;
    float midpoint = 0.0f;
    float idleYBob = 0.0f;
    float translateChange = 0.0f;
    float translateChangeRoll = 0.0f;
    float translateChangePitch = 0.0f;
    float translateChangeYaw = 0.0f;
    float waveslice = 0.0f;
    float wavesliceRoll = 0.0f;
    float dampOrg = 0.0f;
    float dampTo = 0.0f;
    float dampVelocity = 0.0f;
    engine::Vector3 dampVelocity2{0.0f};
    // The bob angles the camera is steered toward (pitch, yaw, roll).
    engine::Vector3 tempLocalEulerAngles{0.0f};
    float totalAxes = 0.0f;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    float inputSpeed = 0.0f;

    void Start() override;
    void Update() override;

    // The aiming component's stance row for this frame: bob speed, then the vertical, roll, yaw and
    // pitch amounts.
    void SetStride(float speed, float amount, float rolling, float yawing, float pitching);

private:
    engine::Ref<CameraControl> camera_;
    engine::Ref<FPSRigidBodyWalker> walker_;
    engine::Ref<Footsteps> footsteps_;
    InterfaceRef<AimFeel> aim_;
    engine::Ref<FPSPlayer> player_;
};

}  // namespace game
