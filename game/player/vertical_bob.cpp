// VerticalBob: the vertical head bob and its footsteps (see vertical_bob.h).
#include "game/player/vertical_bob.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/common/interface_ref.h"
#include "game/player/camera_control.h"
#include "game/player/footsteps.h"
#include "game/player/fps_player.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/head_bob.h"
#include "game/player/weapon_pivot.h"

namespace game {

namespace {
// The bob angles follow their target this slowly, so the sway has no corners.
constexpr float kAngleSmoothTime = 0.1f;
}  // namespace

CS_DEFINE_TYPE(VerticalBob, engine::Behaviour)
void VerticalBob::Reflect(engine::TypeBuilder<VerticalBob>& t) {
    t.Field("bobbingSpeed", &VerticalBob::bobbingSpeed)
        .Field("bobbingAmount", &VerticalBob::bobbingAmount)
        .Field("rollingAmount", &VerticalBob::rollingAmount)
        .Field("yawingAmount", &VerticalBob::yawingAmount)
        .Field("pitchingAmount", &VerticalBob::pitchingAmount)
        .Field("translateChange", &VerticalBob::translateChange)
        .Field("dampOrg", &VerticalBob::dampOrg);
}

// References are resolved once, here. Only the camera and the walker are required; the footsteps,
// aim and player references may stay empty, as Update tests each before using it.
void VerticalBob::Start() {
    camera_ = CameraControl::Find(*this);
    engine::GameObject* player = camera_ ? camera_->playerObj.Get() : nullptr;
    if (player) {
        walker_ = player->GetComponent<FPSRigidBodyWalker>();
        footsteps_ = player->GetComponent<Footsteps>();
        aim_ = FindInterfaceRef<AimFeel>(player);
        player_ = player->GetComponent<FPSPlayer>();
    }
    if (!camera_ || !walker_)
        engine::Log::Warning("VerticalBob on \"", gameObject()->Path(),
                             "\" found no main camera with a player to bob; it does nothing");
}

// Only stores the values for the next Update. The phases in timer and timerRoll are left alone, so
// a change of stance alters the rate and size of the bob without restarting the stride.
void VerticalBob::SetStride(float speed, float amount, float rolling, float yawing, float pitching) {
    bobbingSpeed = speed;
    bobbingAmount = amount;
    rollingAmount = rolling;
    yawingAmount = yawing;
    pitchingAmount = pitching;
}

// Each frame picks a target height (dampTo) and target angles (tempLocalEulerAngles), from the
// stride while walking or from breathing otherwise, then eases the camera toward both.
void VerticalBob::Update() {
    const float sdt = engine::Time::deltaTime();
    // Besides holding the bob during a pause, this keeps sdt above zero for the division further
    // down.
    if (engine::Time::timeScale() <= 0.0f || sdt <= 0.0f) return;
    CameraControl* camera = camera_.Get();
    const FPSRigidBodyWalker* walker = walker_.Get();
    // Start has already warned about a missing reference, so this returns silently rather than
    // logging every frame.
    if (!camera || !walker) return;

    waveslice = 0.0f;
    horizontal = walker->speeds.inputX;
    vertical = walker->speeds.inputY;
    midpoint = walker->posture.midPos;

    if (walker->airborne.moving && walker->ground.grounded) {
        // The sines are sampled before the timers advance, so the first moving frame reads sin(0)
        // = 0 and still takes the breathing branch below.
        waveslice = std::sin(timer);
        wavesliceRoll = std::sin(timerRoll);
        inputSpeed = head_bob::InputSpeed(horizontal, vertical);
        // The sway phase runs at half the bobbing speed and ignores inputSpeed: at speed 12 it
        // gains 6 per second, against 12 for timer when inputSpeed is 1, so one sway spans two
        // steps.
        head_bob::Advance(timerRoll, bobbingSpeed * 0.5f * sdt);
        if (head_bob::Advance(timer, inputSpeed * bobbingSpeed * sdt)) {
            // One full cycle is one step.
            if (!walker->surroundings.noClimbingSfx)
                if (Footsteps* steps = footsteps_.Get()) steps->FootstepSfx();
            // The pivot moves even when noClimbingSfx mutes the footstep, but only while its
            // object is active.
            if (const FPSPlayer* player = player_.Get())
                if (WeaponPivot* pivot = player->Pivot(); pivot && pivot->gameObject()->activeInHierarchy())
                    pivot->PlayAnim();
        }
    } else {
        // Stopping or leaving the ground rewinds both phases, so the next walk starts a fresh
        // stride, and zeroes the angle target so the camera eases back to level.
        timer = 0.0f;
        timerRoll = 0.0f;
        tempLocalEulerAngles = engine::Vector3(0.0f);
    }

    if (waveslice != 0.0f) {
        translateChange = waveslice * bobbingAmount;
        translateChangeRoll = wavesliceRoll * rollingAmount;
        translateChangePitch = waveslice * pitchingAmount;
        translateChangeYaw = wavesliceRoll * yawingAmount;
        // Half a stick bobs half as much; the yaw sway keeps its size.
        totalAxes = head_bob::TotalAxes(horizontal, vertical);
        translateChange *= totalAxes;
        translateChangePitch *= totalAxes;
        translateChangeRoll *= totalAxes;
        // At the peak of the wave, with amount 0.11, full axes and a step of 1/60 second, this is
        // 0.11 × 60 × 0.01 = 0.066 above midpoint.
        dampTo = midpoint + translateChange / sdt * 0.01f;
        tempLocalEulerAngles = engine::Vector3(translateChangePitch, translateChangeYaw, translateChangeRoll);
    } else {
        // Breathing while still.
        const AimFeel* aim = aim_.Get();
        const float now = engine::Time::time();
        // Swimming sways by up to 0.08 over about 3.8 seconds, standing by up to 0.015 over about
        // 5, each scaled by the aim component's amount.
        if (walker->surroundings.swimming && aim && aim->SwimBobAmount() > 0.0f)
            idleYBob = std::sin(now * 1.65f) * 0.08f * aim->SwimBobAmount();
        else if (!walker->surroundings.swimming && aim && aim->IdleBobAmount() > 0.0f)
            idleYBob = std::sin(now * 1.25f) * 0.015f * aim->IdleBobAmount();
        totalAxes = 0.0f;
        translateChange = 0.0f;
        dampTo = midpoint + idleYBob;
    }

    // The target jumps when the branches switch; the damping hides that, and dampVelocity must
    // persist between frames for it to work.
    dampOrg = engine::Math::SmoothDamp(dampOrg, dampTo, dampVelocity, walker->posture.camDampSpeed, sdt);
    camera->dampOriginY = dampOrg;
    camera->bobAngles = engine::Math::SmoothDamp(camera->bobAngles, tempLocalEulerAngles, dampVelocity2,
                                                 kAngleSmoothTime, sdt);
}

}  // namespace game
