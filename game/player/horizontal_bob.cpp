// HorizontalBob: the sideways head bob (see horizontal_bob.h).
#include "game/player/horizontal_bob.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/player/camera_control.h"
#include "game/player/fps_rigid_body_walker.h"
#include "game/player/head_bob.h"

namespace game {

namespace {
constexpr float kSmoothTime = 0.1f;
}  // namespace

CS_DEFINE_TYPE(HorizontalBob, engine::Behaviour)
void HorizontalBob::Reflect(engine::TypeBuilder<HorizontalBob>& t) {
    t.Field("bobbingSpeed", &HorizontalBob::bobbingSpeed)
        .Field("bobbingAmount", &HorizontalBob::bobbingAmount)
        .Field("translateChange", &HorizontalBob::translateChange)
        .Field("waveslice", &HorizontalBob::waveslice)
        .Field("dampOrg", &HorizontalBob::dampOrg);
}

// The walker is reached through the camera's `playerObj`, so the camera is looked up first; if
// either is missing, `Update` returns before touching any bob state.
void HorizontalBob::Start() {
    camera_ = CameraControl::Find(*this);
    if (engine::GameObject* player = camera_ ? camera_->playerObj.Get() : nullptr)
        walker_ = player->GetComponent<FPSRigidBodyWalker>();
    if (!camera_ || !walker_)
        engine::Log::Warning("HorizontalBob on \"", gameObject()->Path(),
                             "\" found no main camera with a player to bob; it does nothing");
}

void HorizontalBob::Update() {
    const float sdt = engine::Time::deltaTime();
    // A paused frame keeps the phase and offset as they were, and a positive `sdt` is required by
    // the division below.
    if (engine::Time::timeScale() <= 0.0f || sdt <= 0.0f) return;
    CameraControl* camera = camera_.Get();
    const FPSRigidBodyWalker* walker = walker_.Get();
    if (!camera || !walker) return;

    waveslice = 0.0f;
    horizontal = walker->speeds.inputX;
    vertical = walker->speeds.inputY;
    if (walker->airborne.moving && walker->ground.grounded) {
        // Sampled before the timer advances, so the first step starts from sin(0) = 0, at the
        // centre. A full push at speed 12 adds 12 radians a second, about 0.52 s per cycle; a half
        // push takes twice that.
        waveslice = std::sin(timer);
        inputSpeed = head_bob::InputSpeed(horizontal, vertical);
        head_bob::Advance(timer, inputSpeed * bobbingSpeed * sdt);
    } else {
        // `waveslice` stays 0 here, so the target is 0 and the damping eases the camera back
        // rather than snapping it.
        timer = 0.0f;
    }

    totalAxes = head_bob::TotalAxes(horizontal, vertical);
    translateChange = waveslice * bobbingAmount * totalAxes;
    dampTo = waveslice != 0.0f ? translateChange / sdt * 0.01f : 0.0f;
    // `dampVelocity` carries the smoothing speed from frame to frame, so it must persist between
    // calls.
    dampOrg = engine::Math::SmoothDamp(dampOrg, dampTo, dampVelocity, kSmoothTime, sdt);
    camera->dampOriginX = dampOrg;
}

}  // namespace game
