// GunSway: the weapon's lag behind the view's turning, on the weapon root. Turning the view swings
// the weapon the other way (the aiming component's `side` and `raise`, limited to a small window),
// the step of the walk yaws and rolls it a little, a shot's roll kick eases in and out, and leaning
// tilts it. In this rig the weapon root hangs under the main camera, so the sway turns it relative to
// the camera instead of copying the camera rig's pitch and yaw onto a separate holder.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"

namespace game {

class FPSPlayer;
class FPSRigidBodyWalker;
class HorizontalBob;
class InputControl;
class Ironsights;
class SmoothMouseLook;

class GunSway : public engine::Behaviour {
    CS_TYPE(GunSway)
public:
    // Overall strength of the lag (halved while aiming) and of the roll it reports (designer).
    float swayAmount = 1.0f;
    float rollSwayAmount = 1.0f;
    // Smooth time of the lagging copy of the view's rotation.
    float dampSpeed = 0.001f;

    // Working values: the swing window and speed of this frame, the roll speed the strength gives,
    // the step's yaw and roll, and the shot's roll kick.
    float swayVal = 1.0f;
    float swingLimit = 0.0f;
    float swingSpeed = 0.0f;
    float rollSpeed = 0.0f;
    float bobYaw = 0.0f;
    float bobRoll = 0.0f;
    float rollKick = 0.0f;

    bool Validate(std::string& error) const override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Transform> camera_;
    engine::Ref<Ironsights> aim_;
    engine::Ref<FPSRigidBodyWalker> walker_;
    engine::Ref<FPSPlayer> player_;
    engine::Ref<InputControl> input_;
    engine::Ref<SmoothMouseLook> look_;
    engine::Ref<HorizontalBob> bob_;
    float lagPitch_ = 0.0f;
    float lagYaw_ = 0.0f;
    float lagPitchVel_ = 0.0f;
    float lagYawVel_ = 0.0f;
    float rollKickVel_ = 0.0f;
    bool lagStarted_ = false;
};

}  // namespace game
